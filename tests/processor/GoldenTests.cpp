// The processor's output to the last bit, for fixed material, settings and ragged host blocks: the
// same digests must come out on every platform and compiler the suites run on. When the sound
// changes on purpose, regenerate them (ORVANE_PRINT_GOLDEN=1 prints every one) in the same commit
// and say why.

#include "ProcessorHarness.h"
#include "chain/GoldenSignals.h"

#include <cstdint>
#include <string>
#include <vector>

namespace
{
using orvane::test::ProcessorHarness;
namespace golden = zav::orvane::golden;

struct Expected
{
    const char* name;
    double rate;
    std::uint64_t digest;
};

const Expected expected[] = {
    { "defaults", 44100, 0x1098886fdbff51fcull },
    { "preamp and EQ before a Clean compressor", 44100, 0x4762570612adc26cull },
    { "preamp and EQ after Radi-Dizodi I", 44100, 0x2747d7e7e9a09e54ull },
    { "Radi-Dizodi II, tube and iron up", 44100, 0xd4928d9aa2766086ull },
    { "Radi-Dizodi III with the expander", 44100, 0x124b2171ba369666ull },
    { "Phase Guard on out-of-phase lows", 44100, 0x69b4ef532de43ffcull },
    { "limiter driven 12 dB into -1 dB", 44100, 0xc08c2b50867c2adeull },
    { "output guard acting", 44100, 0x7b0bbdf5e018cd10ull },
    { "defaults", 48000, 0x38281df891d1a950ull },
    { "preamp and EQ before a Clean compressor", 48000, 0x44840464d474f92full },
    { "preamp and EQ after Radi-Dizodi I", 48000, 0x28f3e790f50dceaeull },
    { "Radi-Dizodi II, tube and iron up", 48000, 0x34b8feea89adddffull },
    { "Radi-Dizodi III with the expander", 48000, 0xc45b7089ef8dbd93ull },
    { "Phase Guard on out-of-phase lows", 48000, 0x6cac5aefa8030cd1ull },
    { "limiter driven 12 dB into -1 dB", 48000, 0x1b314b966ed71e1full },
    { "output guard acting", 48000, 0x063c9f820da3b0b8ull },
};

std::uint64_t expectedDigest (const std::string& name, double rate)
{
    for (const auto& e : expected)
        if (name == e.name && rate == e.rate)
            return e.digest;
    return 0;
}

// Every value below is exact in single precision and every range it is set in is linear, so the
// host-side normalisation gives the same parameter value on every platform.
struct Case
{
    const char* name;
    void (*apply) (ProcessorHarness&);
    double level;
    double side;
};

const Case cases[] = {
    { "defaults", [] (ProcessorHarness&) {}, 0.5, 0.0 },
    { "preamp and EQ before a Clean compressor",
      [] (ProcessorHarness& h)
      {
          h.set ("zav-preamp-enabled", 1.0f);
          h.set ("zav-preamp-drive-db", 9.0f);
          h.set ("zav-preamp-mix", 1.0f);
          h.set ("zav-eq-enabled", 1.0f);
          h.set ("zav-eq-hpf-hz", 40.0f);
          h.set ("zav-eq-lf-gain-db", 4.0f);
          h.set ("zav-eq-mid-gain-db", -3.0f);
          h.set ("zav-eq-hf-gain-db", 3.0f);
          h.set ("zav-eq-drive-db", 6.0f);
          h.set ("zav-comp-architecture", 0.0f);
      },
      0.5, 0.0 },
    { "preamp and EQ after Radi-Dizodi I",
      [] (ProcessorHarness& h)
      {
          h.set ("zav-preamp-enabled", 1.0f);
          h.set ("zav-preamp-post-comp", 1.0f);
          h.set ("zav-preamp-mix", 0.5f);
          h.set ("zav-preamp-drive-db", -6.0f);
          h.set ("zav-eq-enabled", 1.0f);
          h.set ("zav-eq-post-comp", 1.0f);
          h.set ("zav-eq-hf-gain-db", -4.0f);
          h.set ("zav-comp-threshold-db", -30.0f);
          h.set ("zav-comp-ratio", 4.0f);
      },
      0.5, 0.0 },
    { "Radi-Dizodi II, tube and iron up",
      [] (ProcessorHarness& h)
      {
          h.set ("zav-comp-architecture", 2.0f);
          h.set ("zav-comp-tube-dna", 0.75f);
          h.set ("zav-comp-iron", 0.5f);
          h.set ("zav-comp-threshold-db", -28.0f);
      },
      0.5, 0.0 },
    { "Radi-Dizodi III with the expander",
      [] (ProcessorHarness& h)
      {
          h.set ("zav-comp-architecture", 3.0f);
          h.set ("zav-comp-expander", 1.0f);
          h.set ("zav-comp-tone", 2.0f);
      },
      0.25, 0.0 },
    { "Phase Guard on out-of-phase lows", [] (ProcessorHarness&) {}, 0.3, 0.9 },
    { "limiter driven 12 dB into -1 dB",
      [] (ProcessorHarness& h)
      {
          h.set ("zav-lim-input-db", 12.0f);
          h.set ("zav-lim-ceiling-db", -1.0f);
      },
      0.7, 0.0 },
    // No lookahead and a fast, hard limiter: the decimation filter rings over the ceiling, and
    // the output guard takes it back.
    { "output guard acting",
      [] (ProcessorHarness& h)
      {
          h.set ("zav-lim-input-db", 18.0f);
          h.set ("zav-lim-lookahead-enabled", 0.0f);
          h.set ("zav-lim-knee-db", 0.0f);
          h.set ("zav-lim-hard-ceiling-db", -0.5f);
      },
      0.9, 0.3 },
};

TEST (Golden, ProcessorOutputDigests)
{
    const std::vector<int> blocks = { 1, 17, 512, 64, 333, 2, 1024, 5 };
    for (const double rate : { 44100.0, 48000.0 })
        for (const auto& c : cases)
        {
            ProcessorHarness h (rate, 1024);
            c.apply (h);
            const auto in = golden::programme (rate, 0.75, c.level, c.side);
            std::vector<float> left (in.left.begin(), in.left.end()), right (in.right.begin(), in.right.end());
            h.process (left, right, blocks);

            golden::Digest digest;
            digest.addAll (left);
            digest.addAll (right);
            if (golden::printAllDigests())
                golden::printDigest (c.name, rate, digest.value());
            if (digest.value() != expectedDigest (c.name, rate))
            {
                ADD_FAILURE() << c.name << " at " << rate << " Hz: the output changed";
                golden::printDigest (c.name, rate, digest.value());
            }
        }
}

// The state blob saved for each case by the build before switches and choices kept the value a host
// sends (tests/fixtures/states/golden-<case>.state, where they held 0 or 1 and whole numbers)
// loads into this build with the same sound: the digests above.
TEST (Golden, StatesSavedByTheEarlierBuildSoundTheSame)
{
    const auto folder = juce::File (ORVANE_SOURCE_DIR).getChildFile ("tests/fixtures/states");
    const std::vector<int> blocks = { 1, 17, 512, 64, 333, 2, 1024, 5 };
    for (const auto& c : cases)
    {
        const auto slug = juce::String (c.name).toLowerCase().retainCharacters ("abcdefghijklmnopqrstuvwxyz0123456789 -").replaceCharacter (' ', '-');
        juce::MemoryBlock blob;
        ASSERT_TRUE (folder.getChildFile ("golden-" + slug + ".state").loadFileAsData (blob)) << slug;
        for (const double rate : { 44100.0, 48000.0 })
        {
            ProcessorHarness h (rate, 1024);
            h.processor.setStateInformation (blob.getData(), static_cast<int> (blob.getSize()));
            const auto in = golden::programme (rate, 0.75, c.level, c.side);
            std::vector<float> left (in.left.begin(), in.left.end()), right (in.right.begin(), in.right.end());
            h.process (left, right, blocks);

            golden::Digest digest;
            digest.addAll (left);
            digest.addAll (right);
            EXPECT_EQ (digest.value(), expectedDigest (c.name, rate)) << c.name << " at " << rate << " Hz, from the saved state";
        }
    }
}
} // namespace
