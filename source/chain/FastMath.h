#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

// Inline exponential and natural logarithm for the per-sample paths. The library calls cost a
// call each and keep the compiler from pairing the left and right channels; these stay within
// two units in the last place of std::exp and std::log over the whole double range (anything
// outside the fast range, and 0, infinities and NaN, goes to the library).
namespace zav::orvane
{
namespace fastmath
{
inline std::uint64_t bitsOf (double x) noexcept
{
    std::uint64_t b;
    std::memcpy (&b, &x, sizeof b);
    return b;
}

inline double fromBits (std::uint64_t b) noexcept
{
    double x;
    std::memcpy (&x, &b, sizeof x);
    return x;
}

// 2^(j / 32), correctly rounded.
alignas (64) inline constexpr double exp2Table[32] = {
    0x1.0000000000000p+0, 0x1.059b0d3158574p+0, 0x1.0b5586cf9890fp+0, 0x1.11301d0125b51p+0,
    0x1.172b83c7d517bp+0, 0x1.1d4873168b9aap+0, 0x1.2387a6e756238p+0, 0x1.29e9df51fdee1p+0,
    0x1.306fe0a31b715p+0, 0x1.371a7373aa9cbp+0, 0x1.3dea64c123422p+0, 0x1.44e086061892dp+0,
    0x1.4bfdad5362a27p+0, 0x1.5342b569d4f82p+0, 0x1.5ab07dd485429p+0, 0x1.6247eb03a5585p+0,
    0x1.6a09e667f3bcdp+0, 0x1.71f75e8ec5f74p+0, 0x1.7a11473eb0187p+0, 0x1.82589994cce13p+0,
    0x1.8ace5422aa0dbp+0, 0x1.93737b0cdc5e5p+0, 0x1.9c49182a3f090p+0, 0x1.a5503b23e255dp+0,
    0x1.ae89f995ad3adp+0, 0x1.b7f76f2fb5e47p+0, 0x1.c199bdd85529cp+0, 0x1.cb720dcef9069p+0,
    0x1.d5818dcfba487p+0, 0x1.dfc97337b9b5fp+0, 0x1.ea4afa2a490dap+0, 0x1.f50765b6e4540p+0,
};

struct LogEntry
{
    double c;    // the centre of the entry's interval, or 1 for the interval holding 1
    double invC; // 1 / c, rounded
    double logC; // log (c), correctly rounded
};

// 128 intervals of the reduced argument in [sqrt (1/2), sqrt (2)).
alignas (64) inline constexpr LogEntry logTable[128] = {
    { 0x1.6b09e667f3bcdp-1, 0x1.690a9aed41336p+0, -0x1.60111baa659bdp-2 },
    { 0x1.6d09e667f3bcdp-1, 0x1.67103630e798dp+0, -0x1.5a70e7e2f8ad9p-2 },
    { 0x1.6f09e667f3bcdp-1, 0x1.651b563da9bf9p+0, -0x1.54d8929d2d59bp-2 },
    { 0x1.7109e667f3bcdp-1, 0x1.632be41b48593p+0, -0x1.4f4805f3fa86bp-2 },
    { 0x1.7309e667f3bcdp-1, 0x1.6141c9504cf0fp+0, -0x1.49bf2c5d395ffp-2 },
    { 0x1.7509e667f3bcdp-1, 0x1.5f5cefdea3da8p+0, -0x1.443df0a7b107bp-2 },
    { 0x1.7709e667f3bcdp-1, 0x1.5d7d424051f7dp+0, -0x1.3ec43df92fa99p-2 },
    { 0x1.7909e667f3bcdp-1, 0x1.5ba2ab64454d3p+0, -0x1.3951ffccb07ffp-2 },
    { 0x1.7b09e667f3bcdp-1, 0x1.59cd16ab3f661p+0, -0x1.33e721f08e632p-2 },
    { 0x1.7d09e667f3bcdp-1, 0x1.57fc6fe4d8978p+0, -0x1.2e839084c27cbp-2 },
    { 0x1.7f09e667f3bcdp-1, 0x1.5630a34c9b387p+0, -0x1.292737f92ebdfp-2 },
    { 0x1.8109e667f3bcdp-1, 0x1.54699d8735f00p+0, -0x1.23d2050bf3bacp-2 },
    { 0x1.8309e667f3bcdp-1, 0x1.52a74b9fc443dp+0, -0x1.1e83e4c7d18e5p-2 },
    { 0x1.8509e667f3bcdp-1, 0x1.50e99b052c9acp+0, -0x1.193cc4829372ep-2 },
    { 0x1.8709e667f3bcdp-1, 0x1.4f30798792edap+0, -0x1.13fc91db85b7ap-2 },
    { 0x1.8909e667f3bcdp-1, 0x1.4d7bd555df6aap+0, -0x1.0ec33ab9f5c36p-2 },
    { 0x1.8b09e667f3bcdp-1, 0x1.4bcb9cfb58562p+0, -0x1.0990ad4bbbd6cp-2 },
    { 0x1.8d09e667f3bcdp-1, 0x1.4a1fbf5d4e7b1p+0, -0x1.0464d803ce407p-2 },
    { 0x1.8f09e667f3bcdp-1, 0x1.48782bb8db83bp+0, -0x1.fe7f5331bb79bp-3 },
    { 0x1.9109e667f3bcdp-1, 0x1.46d4d1a0b19c6p+0, -0x1.f4422207f5712p-3 },
    { 0x1.9309e667f3bcdp-1, 0x1.4535a0fafbc46p+0, -0x1.ea11fafe8666dp-3 },
    { 0x1.9509e667f3bcdp-1, 0x1.439a89ff4e3acp+0, -0x1.dfeebd093202ep-3 },
    { 0x1.9709e667f3bcdp-1, 0x1.42037d34a6793p+0, -0x1.d5d84798c0567p-3 },
    { 0x1.9909e667f3bcdp-1, 0x1.40706b6f7a338p+0, -0x1.cbce7a988a5f3p-3 },
    { 0x1.9b09e667f3bcdp-1, 0x1.3ee145cfd4da7p+0, -0x1.c1d1366c15d99p-3 },
    { 0x1.9d09e667f3bcdp-1, 0x1.3d55fdbf83227p+0, -0x1.b7e05becbfedap-3 },
    { 0x1.9f09e667f3bcdp-1, 0x1.3bce84f04c163p+0, -0x1.adfbcc6776498p-3 },
    { 0x1.a109e667f3bcdp-1, 0x1.3a4acd5a37403p+0, -0x1.a423699a7e3ebp-3 },
    { 0x1.a309e667f3bcdp-1, 0x1.38cac939df7b7p+0, -0x1.9a5715b3497b4p-3 },
    { 0x1.a509e667f3bcdp-1, 0x1.374e6b0ed1ff8p+0, -0x1.9096b34c57fadp-3 },
    { 0x1.a709e667f3bcdp-1, 0x1.35d5a599f940cp+0, -0x1.86e2256b26d04p-3 },
    { 0x1.a909e667f3bcdp-1, 0x1.34606bdc13400p+0, -0x1.7d394f7e2b69cp-3 },
    { 0x1.ab09e667f3bcdp-1, 0x1.32eeb11432eafp+0, -0x1.739c155adaf66p-3 },
    { 0x1.ad09e667f3bcdp-1, 0x1.318068be4c2fcp+0, -0x1.6a0a5b3bbd953p-3 },
    { 0x1.af09e667f3bcdp-1, 0x1.30158691ca6b9p+0, -0x1.608405be8cfaap-3 },
    { 0x1.b109e667f3bcdp-1, 0x1.2eadfe8030ddep+0, -0x1.5708f9e25e396p-3 },
    { 0x1.b309e667f3bcdp-1, 0x1.2d49c4b3c4cebp+0, -0x1.4d991d05d6616p-3 },
    { 0x1.b509e667f3bcdp-1, 0x1.2be8cd8e4116ep+0, -0x1.443454e569a76p-3 },
    { 0x1.b709e667f3bcdp-1, 0x1.2a8b0da792bfap+0, -0x1.3ada8799a4cc2p-3 },
    { 0x1.b909e667f3bcdp-1, 0x1.293079cc9e6dfp+0, -0x1.318b9b95807abp-3 },
    { 0x1.bb09e667f3bcdp-1, 0x1.27d906fe0e535p+0, -0x1.284777a4be599p-3 },
    { 0x1.bd09e667f3bcdp-1, 0x1.2684aa6f285f8p+0, -0x1.1f0e02ea4f8aep-3 },
    { 0x1.bf09e667f3bcdp-1, 0x1.25335984ac702p+0, -0x1.15df24dec45afp-3 },
    { 0x1.c109e667f3bcdp-1, 0x1.23e509d3ba3fap+0, -0x1.0cbac54ec4de3p-3 },
    { 0x1.c309e667f3bcdp-1, 0x1.2299b120bed51p+0, -0x1.03a0cc5992417p-3 },
    { 0x1.c509e667f3bcdp-1, 0x1.2151455e6939bp+0, -0x1.f52244df2122ep-4 },
    { 0x1.c709e667f3bcdp-1, 0x1.200bbcaca63adp+0, -0x1.e31760a1b180dp-4 },
    { 0x1.c909e667f3bcdp-1, 0x1.1ec90d57a3019p+0, -0x1.d120be17a5640p-4 },
    { 0x1.cb09e667f3bcdp-1, 0x1.1d892dd6d649cp+0, -0x1.bf3e2ff7ae2fdp-4 },
    { 0x1.cd09e667f3bcdp-1, 0x1.1c4c14cc10057p+0, -0x1.ad6f898fb1d5fp-4 },
    { 0x1.cf09e667f3bcdp-1, 0x1.1b11b9028f3b8p+0, -0x1.9bb49ec22c9c4p-4 },
    { 0x1.d109e667f3bcdp-1, 0x1.19da116e1df02p+0, -0x1.8a0d4403a1541p-4 },
    { 0x1.d309e667f3bcdp-1, 0x1.18a5152a32ea2p+0, -0x1.78794e5817a3ep-4 },
    { 0x1.d509e667f3bcdp-1, 0x1.1772bb791927cp+0, -0x1.66f89350a806fp-4 },
    { 0x1.d709e667f3bcdp-1, 0x1.1642fbc31cd79p+0, -0x1.558ae90915297p-4 },
    { 0x1.d909e667f3bcdp-1, 0x1.1515cd95bdab9p+0, -0x1.443026257249ep-4 },
    { 0x1.db09e667f3bcdp-1, 0x1.13eb28a2e65f2p+0, -0x1.32e821cfd64b4p-4 },
    { 0x1.dd09e667f3bcdp-1, 0x1.12c304c02946fp+0, -0x1.21b2b3b61b26fp-4 },
    { 0x1.df09e667f3bcdp-1, 0x1.119d59e601c75p+0, -0x1.108fb407a96d9p-4 },
    { 0x1.e109e667f3bcdp-1, 0x1.107a202f1a8a5p+0, -0x1.fefdf6e69f159p-5 },
    { 0x1.e309e667f3bcdp-1, 0x1.0f594fd798544p+0, -0x1.dd00c64a49007p-5 },
    { 0x1.e509e667f3bcdp-1, 0x1.0e3ae13c69530p+0, -0x1.bb278988eb9e8p-5 },
    { 0x1.e709e667f3bcdp-1, 0x1.0d1eccda98c85p+0, -0x1.9971f4e38095dp-5 },
    { 0x1.e909e667f3bcdp-1, 0x1.0c050b4ea6ee7p+0, -0x1.77dfbd896719ep-5 },
    { 0x1.eb09e667f3bcdp-1, 0x1.0aed9553e4f84p+0, -0x1.567099947f975p-5 },
    { 0x1.ed09e667f3bcdp-1, 0x1.09d863c3d50f9p+0, -0x1.352440055b9fap-5 },
    { 0x1.ef09e667f3bcdp-1, 0x1.08c56f958e344p+0, -0x1.13fa68bf81967p-5 },
    { 0x1.f109e667f3bcdp-1, 0x1.07b4b1dd23e05p+0, -0x1.e5e5990b874cap-6 },
    { 0x1.f309e667f3bcdp-1, 0x1.06a623cb1155cp+0, -0x1.a41a49ed530cdp-6 },
    { 0x1.f509e667f3bcdp-1, 0x1.0599beaba87c5p+0, -0x1.62925911d939dp-6 },
    { 0x1.f709e667f3bcdp-1, 0x1.048f7be684357p+0, -0x1.214d3d100c1c4p-6 },
    { 0x1.f909e667f3bcdp-1, 0x1.038754fdfe0e1p+0, -0x1.c094dc43392c8p-7 },
    { 0x1.fb09e667f3bcdp-1, 0x1.0281438ea7364p+0, -0x1.3f12cc38b6d54p-7 },
    { 0x1.fd09e667f3bcdp-1, 0x1.017d414ec4a7ap+0, -0x1.7c2681aeef80bp-8 },
    { 0x1.0000000000000p+0, 0x1.0000000000000p+0, 0x0.0p+0 },
    { 0x1.0109e667f3bcdp+0, 0x1.fdee5952551eap-1, 0x1.095cafdf35de6p-8 },
    { 0x1.0309e667f3bcdp+0, 0x1.f9fe734bfba8dp-1, 0x1.82a8e46f2452bp-7 },
    { 0x1.0509e667f3bcdp+0, 0x1.f61dff0bf581bp-1, 0x1.3f57af16fa04ap-6 },
    { 0x1.0709e667f3bcdp+0, 0x1.f24ca2626886ap-1, 0x1.bc64b3b2d2378p-6 },
    { 0x1.0909e667f3bcdp+0, 0x1.ee8a05d85e704p-1, 0x1.1c3f9d79ce23bp-5 },
    { 0x1.0b09e667f3bcdp+0, 0x1.ead5d495abff0p-1, 0x1.59d5751c3ec70p-5 },
    { 0x1.0d09e667f3bcdp+0, 0x1.e72fbc480224fp-1, 0x1.96f5a8fde70a7p-5 },
    { 0x1.0f09e667f3bcdp+0, 0x1.e3976d0b19c73p-1, 0x1.d3a1f738c7af3p-5 },
    { 0x1.1109e667f3bcdp+0, 0x1.e00c9951eb9a3p-1, 0x1.07ee0a0803fb5p-4 },
    { 0x1.1309e667f3bcdp+0, 0x1.dc8ef5d0e6739p-1, 0x1.25d2d51cbf364p-4 },
    { 0x1.1509e667f3bcdp+0, 0x1.d91e39691734bp-1, 0x1.43802d9247dadp-4 },
    { 0x1.1709e667f3bcdp+0, 0x1.d5ba1d14362fdp-1, 0x1.60f6df9f4069cp-4 },
    { 0x1.1909e667f3bcdp+0, 0x1.d2625bd18e988p-1, 0x1.7e37b31a2c697p-4 },
    { 0x1.1b09e667f3bcdp+0, 0x1.cf16b293b5373p-1, 0x1.9b436b99363bfp-4 },
    { 0x1.1d09e667f3bcdp+0, 0x1.cbd6e02f0430cp-1, 0x1.b81ac890d6969p-4 },
    { 0x1.1f09e667f3bcdp+0, 0x1.c8a2a548d246fp-1, 0x1.d4be8571699dbp-4 },
    { 0x1.2109e667f3bcdp+0, 0x1.c579c4475c7adp-1, 0x1.f12f59c3bd139p-4 },
    { 0x1.2309e667f3bcdp+0, 0x1.c25c0142597eep-1, 0x1.06b6fca2513dap-3 },
    { 0x1.2509e667f3bcdp+0, 0x1.bf4921f42eda7p-1, 0x1.14bd89ffc7c51p-3 },
    { 0x1.2709e667f3bcdp+0, 0x1.bc40edabc0124p-1, 0x1.22abab342b632p-3 },
    { 0x1.2909e667f3bcdp+0, 0x1.b9432d3ed094fp-1, 0x1.3081b4ba00db4p-3 },
    { 0x1.2b09e667f3bcdp+0, 0x1.b64faafcf18b3p-1, 0x1.3e3ff9586acccp-3 },
    { 0x1.2d09e667f3bcdp+0, 0x1.b36632a2f50aap-1, 0x1.4be6ca2ec596cp-3 },
    { 0x1.2f09e667f3bcdp+0, 0x1.b086914ee0822p-1, 0x1.597676bfe0d62p-3 },
    { 0x1.3109e667f3bcdp+0, 0x1.adb0957458889p-1, 0x1.66ef4cfcda60fp-3 },
    { 0x1.3309e667f3bcdp+0, 0x1.aae40ed180849p-1, 0x1.7451994f9e727p-3 },
    { 0x1.3509e667f3bcdp+0, 0x1.a820ce6448eeep-1, 0x1.819da6a51092dp-3 },
    { 0x1.3709e667f3bcdp+0, 0x1.a566a6602733ep-1, 0x1.8ed3be76e09a6p-3 },
    { 0x1.3909e667f3bcdp+0, 0x1.a2b56a24327b8p-1, 0x1.9bf428d50f0a8p-3 },
    { 0x1.3b09e667f3bcdp+0, 0x1.a00cee31a0db4p-1, 0x1.a8ff2c6f23d1ap-3 },
    { 0x1.3d09e667f3bcdp+0, 0x1.9d6d0822a0b15p-1, 0x1.b5f50e9d1a6bdp-3 },
    { 0x1.3f09e667f3bcdp+0, 0x1.9ad58ea18a1c0p-1, 0x1.c2d6136806318p-3 },
    { 0x1.4109e667f3bcdp+0, 0x1.9846596064b77p-1, 0x1.cfa27d927185ap-3 },
    { 0x1.4309e667f3bcdp+0, 0x1.95bf4110bdf92p-1, 0x1.dc5a8ea07a767p-3 },
    { 0x1.4509e667f3bcdp+0, 0x1.93401f5bccb19p-1, 0x1.e8fe86dfaf47dp-3 },
    { 0x1.4709e667f3bcdp+0, 0x1.90c8cedade65ep-1, 0x1.f58ea56ead439p-3 },
    { 0x1.4909e667f3bcdp+0, 0x1.8e592b100b5cfp-1, 0x1.0105942242088p-2 },
    { 0x1.4b09e667f3bcdp+0, 0x1.8bf1105f2e635p-1, 0x1.073a261befdefp-2 },
    { 0x1.4d09e667f3bcdp+0, 0x1.89905c071d6c9p-1, 0x1.0d652682fdc57p-2 },
    { 0x1.4f09e667f3bcdp+0, 0x1.8736ec1b205c5p-1, 0x1.1386b2acafbbbp-2 },
    { 0x1.5109e667f3bcdp+0, 0x1.84e49f7ca3623p-1, 0x1.199ee7683539dp-2 },
    { 0x1.5309e667f3bcdp+0, 0x1.829955d52272ep-1, 0x1.1fade101d585ap-2 },
    { 0x1.5509e667f3bcdp+0, 0x1.8054ef904b85dp-1, 0x1.25b3bb4604249p-2 },
    { 0x1.5709e667f3bcdp+0, 0x1.7e174dd6555bfp-1, 0x1.2bb091845e402p-2 },
    { 0x1.5909e667f3bcdp+0, 0x1.7be0528688acep-1, 0x1.31a47e9291cacp-2 },
    { 0x1.5b09e667f3bcdp+0, 0x1.79afe031f9b30p-1, 0x1.378f9ccf2f2b1p-2 },
    { 0x1.5d09e667f3bcdp+0, 0x1.7785da167024cp-1, 0x1.3d720624662adp-2 },
    { 0x1.5f09e667f3bcdp+0, 0x1.756224197bc28p-1, 0x1.434bd40aaedf2p-2 },
    { 0x1.6109e667f3bcdp+0, 0x1.7344a2c3b3b2bp-1, 0x1.491d1f8b5f398p-2 },
    { 0x1.6309e667f3bcdp+0, 0x1.712d3b3c1efdcp-1, 0x1.4ee601432de93p-2 },
    { 0x1.6509e667f3bcdp+0, 0x1.6f1bd343c48bep-1, 0x1.54a69164a32d5p-2 },
    { 0x1.6709e667f3bcdp+0, 0x1.6d105131611afp-1, 0x1.5a5ee7ba78344p-2 },
    { 0x1.6909e667f3bcdp+0, 0x1.6b0a9bed41b36p-1, 0x1.600f1ba9e59bdp-2 },
};

constexpr double ln2Hi = 0x1.62e42fefa0000p-1; // trailing zeros: e x ln2Hi is exact
constexpr double ln2Lo = 0x1.cf79abc9e3b3ap-40;
constexpr double ln2Over32Hi = 0x1.62e42fefa0000p-6;
constexpr double ln2Over32Lo = 0x1.cf79abc9e3b3ap-45;
constexpr double thirtyTwoOverLn2 = 0x1.71547652b82fep+5;
constexpr std::uint64_t logOffset = 0x3fe6a09e667f3bcd; // sqrt (1/2)
} // namespace fastmath

inline double fastExp (double x) noexcept
{
    using namespace fastmath;

    // Keeps the result normal; the rest (and NaN) is the library's.
    if (!(std::abs (x) <= 708.0))
        return std::exp (x);

    // x = (32 e + j) ln2 / 32 + r with |r| <= ln2 / 64.
    // Adding and taking back 1.5 x 2^52 rounds to the nearest integer without a library call.
    constexpr double shift = 0x1.8p52;
    const auto kd = (x * thirtyTwoOverLn2 + shift) - shift;
    const auto k = static_cast<std::int64_t> (kd);
    const auto r = (x - kd * ln2Over32Hi) - kd * ln2Over32Lo;
    const auto scale = fromBits (bitsOf (exp2Table[k & 31]) + (static_cast<std::uint64_t> (k >> 5) << 52));

    // exp (r) - 1; the next term, r^7 / 5040, is below 4e-18. Evaluated in pairs of terms
    // rather than one after another: the result is ready in half the time.
    const auto r2 = r * r;
    const auto q = ((0.5 + r * (1.0 / 6.0)) + r2 * (1.0 / 24.0 + r * (1.0 / 120.0))) + (r2 * r2) * (1.0 / 720.0);
    return scale + scale * (r + r2 * q);
}

inline double fastLog (double x) noexcept
{
    using namespace fastmath;

    constexpr std::uint64_t smallestNormal = 0x0010000000000000, infinity = 0x7ff0000000000000;
    const auto ix = bitsOf (x);

    // Zero, subnormals, negatives, infinity and NaN.
    if (ix - smallestNormal >= infinity - smallestNormal)
        return std::log (x);

    // x = 2^e z with z in [sqrt (1/2), sqrt (2)), z = c (1 + r) with |r| < 0.0039. z - c is exact,
    // so r carries one rounding relative to itself, and log (1) is exactly 0.
    const auto tmp = ix - logOffset;
    const auto& entry = logTable[(tmp >> 45) & 127];
    const auto e = static_cast<double> (static_cast<std::int64_t> (tmp) >> 52);
    const auto z = fromBits (ix - (tmp & 0xfff0000000000000));
    const auto r = (z - entry.c) * entry.invC;

    // log (1 + r) - r; the next term, r^8 / 8, is below 2e-18. Pairs of terms, as above.
    const auto r2 = r * r;
    const auto q = ((-0.5 + r * (1.0 / 3.0)) + r2 * (-0.25 + r * 0.2)) + (r2 * r2) * (-1.0 / 6.0 + r * (1.0 / 7.0));
    return (e * ln2Hi + entry.logC + r) + (r2 * q + e * ln2Lo);
}
} // namespace zav::orvane
