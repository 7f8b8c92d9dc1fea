// Manifest runs of the render tool: the CSV itself, shards run at once, a killed shard resumed,
// and a bad manifest refused before anything renders.

#include "HostTestSupport.h"

#include "Manifest.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fcntl.h>
#include <set>
#include <sys/file.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace orvane::test
{
namespace
{
// A short stereo track that differs per seed: a tone, a decaying thump twice a second and noise.
juce::AudioBuffer<float> shortTrack (double sampleRate, double seconds, int seed)
{
    juce::Random random (seed);
    const int length = static_cast<int> (sampleRate * seconds);
    juce::AudioBuffer<float> audio (2, length);
    const double gain = juce::Decibels::decibelsToGain (-6.0 - (seed % 7) * 2.0);
    for (int i = 0; i < length; ++i)
    {
        const double t = i / sampleRate;
        const double beat = std::fmod (t, 0.5);
        const double thump = 0.6 * std::exp (-beat * 20.0) * std::sin (juce::MathConstants<double>::twoPi * 60.0 * beat);
        const double tone = 0.2 * std::sin (juce::MathConstants<double>::twoPi * (100.0 + 37.0 * seed) * t);
        for (int ch = 0; ch < 2; ++ch)
            audio.setSample (ch, i, static_cast<float> (gain * (thump + tone + 0.1 * (random.nextDouble() * 2.0 - 1.0))));
    }
    return audio;
}

juce::var parseJson (const juce::String& text)
{
    return juce::JSON::parse (text.fromFirstOccurrenceOf ("{", true, false).upToLastOccurrenceOf ("}", true, false));
}

/** Every file under a folder, hidden ones too, by path relative to it. */
std::set<juce::String> filesUnder (const juce::File& folder)
{
    std::set<juce::String> names;
    for (const auto& f : folder.findChildFiles (juce::File::findFiles, true, "*"))
        names.insert (f.getRelativePathFrom (folder));
    return names;
}

// Every run names the bundle the build made, so runs and their records agree on the plug-in.
juce::StringArray withPlugin (juce::StringArray args)
{
    args.addArray ({ "--plugin", builtBundle().getFullPathName() });
    return args;
}

juce::StringArray toolCommand (const juce::StringArray& args)
{
    juce::StringArray command (renderTool().getFullPathName());
    command.addArray (withPlugin (args));
    return command;
}

TEST (Manifest, ReadsCellsAndLinesTheWayCsvWritesThem)
{
    const juce::File folder ("/catalogue");
    const auto manifest = render::parseManifest (juce::String::fromUTF8 ("\xef\xbb\xbf"
                                         "Input , output,set,target_lufs,preset\r\n"
                                         "a.wav,out/a.wav,zav-comp-ratio=4  zav-lim-input-db=-1.5,-14,\r\n"
                                         "\r\n"
                                         "\"b, \"\"live\"\".wav\",/abs/b.flac,,,Gentle Glue\n"
                                         "c.wav,c-out.wav,\"zav-comp-ratio=2\nzav-lim-input-db=1\",,\n"
                                         "d.wav,d-out.wav,,,"),
                                         folder);
    ASSERT_TRUE (manifest.errors.empty()) << manifest.errors.front().line << ": " << manifest.errors.front().message;
    ASSERT_EQ (manifest.rows.size(), 4u);
    const auto& a = manifest.rows[0];
    EXPECT_EQ (a.line, 2);
    EXPECT_EQ (a.input.getFullPathName(), "/catalogue/a.wav");
    EXPECT_EQ (a.output.getFullPathName(), "/catalogue/out/a.wav");
    EXPECT_EQ (a.settings.joinIntoString ("|"), "zav-comp-ratio=4|zav-lim-input-db=-1.5");
    ASSERT_TRUE (a.targetLufs.has_value());
    EXPECT_EQ (*a.targetLufs, -14.0);

    const auto& b = manifest.rows[1];
    EXPECT_EQ (b.line, 4) << "the blank line counts";
    EXPECT_EQ (b.index, 1) << "but is no row";
    EXPECT_EQ (b.input.getFileName(), "b, \"live\".wav");
    EXPECT_EQ (b.output.getFullPathName(), "/abs/b.flac");
    EXPECT_EQ (b.preset, "Gentle Glue");
    EXPECT_FALSE (b.targetLufs.has_value());

    EXPECT_EQ (manifest.rows[2].settings.joinIntoString ("|"), "zav-comp-ratio=2|zav-lim-input-db=1");
    EXPECT_EQ (manifest.rows[2].line, 5);
    EXPECT_EQ (manifest.rows[3].line, 7) << "a line break inside quotes is still a line";
}

TEST (Manifest, NamesTheLineOfEveryProblemItCanSeeInTheText)
{
    const struct
    {
        const char* text;
        int line;
        const char* says;
    } cases[] = {
        { "input,output,colour\na,b,red\n", 1, "unknown column 'colour'" },
        { "input,input,output\n", 1, "named twice" },
        { "input,preset\na,b\n", 1, "no 'output' column" },
        { "input,output\n", 1, "no rows" },
        { "", 1, "empty" },
        { "input,output\na.wav,b.wav,c\n", 2, "3 cells where the header names 2" },
        { "input,output\na.wav,b\"c.wav\n", 2, "a quote inside an unquoted cell" },
        { "input,output\n\"a.wav\"x,b.wav\n", 2, "text after a quoted cell" },
        { "input,output\na.wav,b.wav\n\"c.wav,d.wav\n", 3, "not closed" },
        { "input,output\n,b.wav\n", 2, "no input" },
        { "input,output\n~/a.wav,b.wav\n", 2, "'~'" },
        { "input,output\na\x01.wav,b.wav\n", 2, "control character" },
        { "input,output,target_lufs\na,b,-80\n", 2, "not a loudness from -70 to 0" },
        { "input,output,target_lufs\na,b,loud\n", 2, "not a loudness" },
        { "input,output,set\na,b,zav-comp-ratio\n", 2, "is not ID=VALUE" },
        { "input,output,set\na,b,zav-comp-ratio=4x\n", 2, "'4x' is not a number" },
        { "input,output,set\na,b,$(reboot)=1\n", 2, "is not ID=VALUE" },
        { "input,output,preset,state\na,b,Gentle Glue,s.vstpreset\n", 2, "give one" },
        { "input,output,assist\na,b,louder\n", 2, "no intent 'louder'" },
        { "input,output,assist\na,b,reference\n", 2, "needs a reference track" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.text).replace ("\n", "\\n"));
        const auto manifest = render::parseManifest (c.text, juce::File ("/m"));
        ASSERT_FALSE (manifest.errors.empty());
        EXPECT_EQ (manifest.errors.front().line, c.line);
        EXPECT_TRUE (manifest.errors.front().message.contains (c.says)) << manifest.errors.front().message;
    }
}

TEST (Manifest, ShardsDivideTheRowsTheSameWayEverywhere)
{
    for (const auto* bad : { "", "4", "4/4", "-1/4", "1/0", "a/b", "1/4x", "1 /", "99999999/100000000" })
        EXPECT_FALSE (render::parseShard (bad).has_value()) << bad;
    const auto shard = render::parseShard ("2/5");
    ASSERT_TRUE (shard.has_value());
    std::vector<int> taken;
    for (int row = 0; row < 14; ++row)
        if (shard->contains (row))
            taken.push_back (row);
    EXPECT_EQ (taken, (std::vector<int> { 2, 7, 12 }));
}

TEST (Manifest, OptionsThatCannotGoWithAManifestAreRefused)
{
    ScratchFolder scratch;
    ASSERT_TRUE (scratch["m.csv"].replaceWithText ("input,output\na.wav,b.wav\n"));
    const auto manifest = scratch["m.csv"].getFullPathName();
    const struct
    {
        juce::StringArray args;
        const char* says;
    } cases[] = {
        { { "--manifest", manifest, "--shard", "4/4" }, "--shard takes I/N" },
        { { "--manifest", manifest, "--shard", "1" }, "--shard takes I/N" },
        { { "--collect" }, "go with --manifest" },
        { { "--shard", "0/2", "a.wav", "b.wav" }, "go with --manifest" },
        { { "--manifest", manifest, "a.wav" }, "the manifest names the files" },
        { { "--manifest", manifest, "--in-place" }, "master the master" },
        { { "--manifest", manifest, "--save-state", "s.vstpreset" }, "each row has its own settings" },
        { { "--manifest", manifest, "--set", "zav-no-such-knob=1" }, "unknown parameter 'zav-no-such-knob'" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.args.joinIntoString (" "));
        const auto run = runTool (withPlugin (c.args));
        EXPECT_EQ (run.exitCode, 2) << run.output;
        EXPECT_TRUE (run.output.contains (c.says)) << run.output;
    }
}

TEST (Manifest, FourShardsAtOnceEqualOneRunFileForFile)
{
    ScratchFolder scratch;
    constexpr double rate = 44100.0;
    constexpr int tracks = 40;
    scratch["in"].createDirectory();
    juce::String sharded = "input,output,set,target_lufs\n", whole = sharded;
    for (int i = 0; i < tracks; ++i)
    {
        const auto name = "t" + juce::String (i).paddedLeft ('0', 2);
        writeAudioFile (scratch["in/" + name + ".wav"], shortTrack (rate, 0.5, i), rate, 24);
        // Some rows with settings of their own, some with a loudness target of their own, one FLAC.
        const juce::String set = i % 3 == 0 ? "zav-comp-ratio=" + juce::String (2 + i % 4) : juce::String();
        const juce::String target = i % 10 == 4 ? "-16" : "";
        const auto ext = i == 7 ? ".flac" : ".wav";
        sharded << "in/" << name << ".wav,sharded/" << name << ext << "," << set << "," << target << "\n";
        whole << "in/" << name << ".wav,whole/" << name << ext << "," << set << "," << target << "\n";
    }
    ASSERT_TRUE (scratch["sharded.csv"].replaceWithText (sharded));
    ASSERT_TRUE (scratch["whole.csv"].replaceWithText (whole));

    juce::ChildProcess shards[4];
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE (shards[i].start (toolCommand ({ "--manifest", scratch["sharded.csv"].getFullPathName(), "--shard",
                                                     juce::String (i) + "/4", "--json", "--jobs", "1" })));
    std::map<int, int> renders; // line, times rendered
    for (int i = 0; i < 4; ++i)
    {
        SCOPED_TRACE ("shard " + juce::String (i));
        const auto output = shards[i].readAllProcessOutput();
        ASSERT_TRUE (shards[i].waitForProcessToFinish (600000));
        ASSERT_EQ (shards[i].getExitCode(), 0u) << output;
        const auto json = parseJson (output);
        EXPECT_EQ (static_cast<int> (json["rowsInShard"]), tracks / 4);
        for (const auto& row : *json["rows"].getArray())
        {
            EXPECT_EQ (row["status"].toString(), "rendered");
            ++renders[static_cast<int> (row["line"])];
        }
    }
    ASSERT_EQ (renders.size(), static_cast<size_t> (tracks)) << "every row is in some shard";
    for (const auto& [line, times] : renders)
        EXPECT_EQ (times, 1) << "line " << line;

    const auto run = runTool (withPlugin ({ "--manifest", scratch["whole.csv"].getFullPathName(), "--jobs", "2" }));
    ASSERT_EQ (run.exitCode, 0) << run.output;
    EXPECT_TRUE (run.output.contains ("40 rendered, 0 skipped (already done), 0 failed")) << run.output;

    for (int i = 0; i < tracks; ++i)
    {
        const auto name = "t" + juce::String (i).paddedLeft ('0', 2) + (i == 7 ? ".flac" : ".wav");
        juce::MemoryBlock a, b;
        ASSERT_TRUE (scratch["sharded/" + name].loadFileAsData (a)) << name;
        ASSERT_TRUE (scratch["whole/" + name].loadFileAsData (b)) << name;
        EXPECT_TRUE (a == b) << name << " differs between the sharded and the whole run";
    }
    // The manifest's render is the plain command's render.
    const auto single = scratch["single.wav"];
    const auto plain = runTool (withPlugin ({ scratch["in/t03.wav"].getFullPathName(), single.getFullPathName(), "--quiet", "--set", "zav-comp-ratio=5" }));
    ASSERT_EQ (plain.exitCode, 0) << plain.output;
    juce::MemoryBlock fromManifest, fromCommand;
    ASSERT_TRUE (scratch["whole/t03.wav"].loadFileAsData (fromManifest) && single.loadFileAsData (fromCommand));
    EXPECT_TRUE (fromManifest == fromCommand);

    // Everything is done: the shard's second run renders nothing, and the collection agrees.
    const auto again = runTool (withPlugin ({ "--manifest", scratch["sharded.csv"].getFullPathName(), "--shard", "2/4" }));
    EXPECT_EQ (again.exitCode, 0) << again.output;
    EXPECT_TRUE (again.output.contains ("0 rendered, 10 skipped (already done), 0 failed")) << again.output;
    const auto collected = runTool (withPlugin ({ "--manifest", scratch["sharded.csv"].getFullPathName(), "--collect", "--json" }));
    EXPECT_EQ (collected.exitCode, 0) << collected.output;
    const auto json = parseJson (collected.output);
    EXPECT_EQ (static_cast<int> (json["counts"]["done"]), tracks) << collected.output;
    EXPECT_EQ (json["tracks"][4]["target"]["reached"], juce::var (true)) << collected.output;
    EXPECT_NEAR (static_cast<double> (json["tracks"][4]["outputLevels"]["integratedLufs"]), -16.0, 0.3);

    // A changed input or setting makes its rows stale, and only those are redone.
    scratch["in/t05.wav"].setLastModificationTime (juce::Time::getCurrentTime() + juce::RelativeTime::seconds (5));
    const auto changed = runTool (withPlugin ({ "--manifest", scratch["whole.csv"].getFullPathName(), "--json" }));
    EXPECT_EQ (changed.exitCode, 0) << changed.output;
    EXPECT_EQ (static_cast<int> (parseJson (changed.output)["counts"]["rendered"]), 1) << changed.output;
    const auto reset = runTool (withPlugin ({ "--manifest", scratch["whole.csv"].getFullPathName(), "--collect", "--set", "zav-lim-input-db=1" }));
    EXPECT_EQ (reset.exitCode, 4) << reset.output;
    EXPECT_TRUE (reset.output.contains ("40 rows: 0 done, 0 failed, 0 missing, 40 stale")) << reset.output;
}

TEST (Manifest, AKilledShardResumesWithOnlyTheMissingRowsAndNoPartialFile)
{
    ScratchFolder scratch;
    constexpr double rate = 48000.0;
    constexpr int tracks = 8;
    juce::String text = "input,output\n";
    for (int i = 0; i < tracks; ++i)
    {
        writeAudioFile (scratch["in" + juce::String (i) + ".wav"], shortTrack (rate, 8.0, 100 + i), rate, 16);
        text << "in" << i << ".wav,out/m" << i << ".wav\n";
    }
    ASSERT_TRUE (scratch["m.csv"].replaceWithText (text));
    const auto out = scratch["out"];

    const auto command = toolCommand ({ "--manifest", scratch["m.csv"].getFullPathName(), "--jobs", "1", "--quiet" });
    std::vector<std::string> strings;
    for (const auto& a : command)
        strings.push_back (a.toStdString());
    std::vector<char*> argv;
    for (auto& s : strings)
        argv.push_back (s.data());
    argv.push_back (nullptr);
    const pid_t child = fork();
    ASSERT_GE (child, 0);
    if (child == 0)
    {
        const int null = open ("/dev/null", O_WRONLY);
        dup2 (null, 1);
        dup2 (null, 2);
        execv (argv[0], argv.data());
        _exit (127);
    }

    // Kill it with some rows done and one half written.
    auto count = [&out] (const juce::String& pattern) { return out.getNumberOfChildFiles (juce::File::findFiles, pattern); };
    const auto deadline = juce::Time::getMillisecondCounter() + 120000;
    int status = 0;
    bool exited = false;
    while ((count (".*.orvane.json") < 2 || count (".*.orvane-part*") == 0) && juce::Time::getMillisecondCounter() < deadline)
    {
        if (waitpid (child, &status, WNOHANG) == child)
        {
            exited = true;
            break;
        }
        std::this_thread::sleep_for (std::chrono::milliseconds (2));
    }
    ASSERT_FALSE (exited) << "the run ended before it could be killed, with status " << status;
    kill (child, SIGKILL);
    ASSERT_EQ (waitpid (child, &status, 0), child);
    ASSERT_TRUE (WIFSIGNALED (status));
    const int done = count (".*.orvane.json");
    ASSERT_GE (done, 2);
    ASSERT_LT (done, tracks) << "the run finished before it could be killed";
    EXPECT_GE (count (".*.orvane-part*"), 1) << "the kill left a partial file (else the test proves nothing)";

    // What was complete before the kill must come through the second run untouched.
    std::map<juce::String, juce::String> records;
    for (const auto& f : out.findChildFiles (juce::File::findFiles, false, ".*.orvane.json"))
        records[f.getFileName()] = f.loadFileAsString();

    const auto resumed = runTool (withPlugin ({ "--manifest", scratch["m.csv"].getFullPathName(), "--json" }));
    ASSERT_EQ (resumed.exitCode, 0) << resumed.output;
    const auto json = parseJson (resumed.output);
    EXPECT_EQ (static_cast<int> (json["counts"]["skipped"]), done) << resumed.output;
    EXPECT_EQ (static_cast<int> (json["counts"]["rendered"]), tracks - done) << resumed.output;
    for (const auto& [name, record] : records)
        EXPECT_EQ (out.getChildFile (name).loadFileAsString(), record) << name << ": its row was rendered again";

    std::set<juce::String> expected;
    for (int i = 0; i < tracks; ++i)
    {
        expected.insert ("m" + juce::String (i) + ".wav");
        expected.insert (".m" + juce::String (i) + ".wav.orvane.json");
        EXPECT_EQ (readAudioFile (out.getChildFile ("m" + juce::String (i) + ".wav")).audio.getNumSamples(), static_cast<int> (8.0 * rate));
    }
    EXPECT_EQ (filesUnder (out), expected) << "nothing partial or temporary is left";
}

TEST (Manifest, ABadManifestIsRefusedWholeBeforeAnythingRenders)
{
    ScratchFolder scratch;
    constexpr double rate = 44100.0;
    writeAudioFile (scratch["a.wav"], shortTrack (rate, 0.5, 1), rate, 16);
    writeAudioFile (scratch["b.wav"], shortTrack (rate, 0.5, 2), rate, 16);
    ASSERT_TRUE (scratch["blocker"].replaceWithText ("a file where a folder should be"));
    ASSERT_TRUE (scratch["m.csv"].replaceWithText ("input,output,set\n"
                                                   "a.wav,out/a.wav,\n"                   // line 2: fine
                                                   "missing.wav,out/missing.wav,\n"       // line 3: no input
                                                   "b.wav,blocker/b.wav,\n"               // line 4: cannot be written
                                                   "b.wav,out/b.wav,zav-no-such-knob=1\n" // line 5: unknown parameter
                                                   "b.wav,out/./a.wav,\n"                 // line 6: line 2's output again
                                                   "b.wav,out/c\"d.wav,\n"                // line 7: malformed
                                                   "b.wav,a.wav,\n"));                    // line 8: over another row's input

    const auto run = runTool (withPlugin ({ "--manifest", scratch["m.csv"].getFullPathName(), "--jobs", "1" }));
    EXPECT_EQ (run.exitCode, 5) << run.output;
    const auto name = scratch["m.csv"].getFullPathName();
    const struct
    {
        int line;
        const char* says;
    } expected[] = { { 3, "no such file" },
                     { 4, "is a file, not a folder" },
                     { 5, "unknown parameter 'zav-no-such-knob'" },
                     { 6, "is also the output of line 2" },
                     { 7, "a quote inside an unquoted cell" },
                     { 8, "is the input of line 2" } };
    for (const auto& e : expected)
    {
        bool found = false;
        for (const auto& line : run.lines())
            found = found || (line.startsWith (name + ":" + juce::String (e.line) + ": error: ") && line.contains (e.says));
        EXPECT_TRUE (found) << "line " << e.line << " should say '" << e.says << "'\n" << run.output;
    }
    for (const auto& line : run.lines())
        EXPECT_FALSE (line.startsWith (name + ":2:")) << "the good row is not blamed: " << line;
    EXPECT_TRUE (run.output.contains ("nothing was rendered")) << run.output;
    EXPECT_FALSE (scratch["out"].exists()) << "no output, not even its folder";

    if (geteuid() != 0) // the superuser writes anywhere
    {
        scratch["locked"].createDirectory();
        scratch["locked"].setReadOnly (true);
        ASSERT_TRUE (scratch["m.csv"].replaceWithText ("input,output\na.wav,locked/a.wav\n"));
        const auto locked = runTool (withPlugin ({ "--manifest", scratch["m.csv"].getFullPathName() }));
        EXPECT_EQ (locked.exitCode, 5) << locked.output;
        EXPECT_TRUE (locked.output.contains (":2: error: output: cannot write")) << locked.output;
        scratch["locked"].setReadOnly (false);
    }

    // A row that fails while rendering costs only itself: the others are done, and it is listed.
    // The last row asks the assistant, whose intent brings its own loudness target.
    writeAudioFile (scratch["cut.wav"], shortTrack (rate, 2.0, 3), rate, 16);
    std::filesystem::resize_file (scratch["cut.wav"].getFullPathName().toStdString(), 40000);
    writeAudioFile (scratch["mix.wav"], shortTrack (rate, 3.0, 4), rate, 16);
    ASSERT_TRUE (scratch["m.csv"].replaceWithText ("input,output,assist\na.wav,out/a.wav,\ncut.wav,out/cut.wav,\nb.wav,out/b.wav,\n"
                                                   "mix.wav,out/assisted.wav,streaming\n"));
    const auto partly = runTool (withPlugin ({ "--manifest", scratch["m.csv"].getFullPathName(), "--json" }));
    EXPECT_EQ (partly.exitCode, 4) << partly.output;
    EXPECT_TRUE (partly.output.contains ("orvane-render: error: m.csv:3: ") && partly.output.contains ("is truncated")) << partly.output;
    EXPECT_TRUE (scratch["out/a.wav"].existsAsFile() && scratch["out/b.wav"].existsAsFile() && scratch["out/assisted.wav"].existsAsFile());
    EXPECT_FALSE (scratch["out/cut.wav"].exists());
    const auto collected = runTool (withPlugin ({ "--manifest", scratch["m.csv"].getFullPathName(), "--collect" }));
    EXPECT_EQ (collected.exitCode, 4) << collected.output;
    EXPECT_TRUE (collected.output.contains ("4 rows: 3 done, 1 failed, 0 missing, 0 stale")) << collected.output;
    EXPECT_TRUE (collected.output.contains ("is truncated")) << collected.output;
    const auto assisted = parseJson (runTool (withPlugin ({ "--manifest", scratch["m.csv"].getFullPathName(), "--collect", "--json" })).output)["tracks"][3];
    EXPECT_EQ (static_cast<double> (assisted["target"]["lufs"]), -14.0) << "the streaming intent's target";

    // A row another run is rendering (its lock held) is left to it: reported, nothing of it touched.
    ASSERT_TRUE (scratch["out/b.wav"].deleteFile());
    const auto lock = scratch["out/.b.wav.orvane-lock"];
    const int held = open (lock.getFullPathName().toRawUTF8(), O_RDWR | O_CREAT, 0644);
    ASSERT_GE (held, 0);
    ASSERT_EQ (flock (held, LOCK_EX), 0);
    const auto sidecar = scratch["out/.b.wav.orvane.json"].loadFileAsString();
    const auto busy = runTool (withPlugin ({ "--manifest", scratch["m.csv"].getFullPathName() }));
    EXPECT_EQ (busy.exitCode, 4) << busy.output;
    EXPECT_TRUE (busy.output.contains ("m.csv:4: another run is rendering this row now")) << busy.output;
    EXPECT_FALSE (scratch["out/b.wav"].exists());
    EXPECT_EQ (scratch["out/.b.wav.orvane.json"].loadFileAsString(), sidecar);
    EXPECT_TRUE (lock.existsAsFile());
    close (held);
    const auto free = runTool (withPlugin ({ "--manifest", scratch["m.csv"].getFullPathName() }));
    EXPECT_TRUE (free.output.contains ("1 rendered, 2 skipped (already done), 1 failed")) << free.output;
    EXPECT_TRUE (scratch["out/b.wav"].existsAsFile() && ! lock.exists());
}
} // namespace
} // namespace orvane::test
