/*
 * Deterministic exp, log and tanh, in scalar and two-lane forms. exp splits its argument into a
 * multiple of ln2/256 plus a small remainder, reads 2^(j/256) from exp2Table, writes the power of
 * two straight into the exponent bits and finishes with a short polynomial. log subtracts the bits
 * of sqrt(1/2) to split x into an exponent and a reduced z, then uses one of 512 logTable entries
 * and a polynomial. tanh uses a rational form near zero and exp elsewhere. Arguments outside each
 * fast range go to cold scalar functions, and the Lanes forms run the kernel arithmetic in both
 * lanes before patching any such lane from that scalar path.
 */
#pragma once

#include "chain/Lanes.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

// The chain's exponential, natural logarithm and hyperbolic tangent, built from IEEE +, -, x, /
// and bit manipulation only, so every platform and compiler computes the same bits (a C library's
// results differ between platforms in the last places). Inline, so the per-sample paths pay no
// call and the compiler can pair the left and right channels. Over the whole double range exp and
// log stay within two units in the last place, tanh within three; zero, subnormals, infinities and
// NaN take an explicit, equally deterministic path. The two-lane forms give each lane exactly what
// the scalar form gives.
namespace zav::orvane
{
namespace fastmath
{
// memcpy copies the object representation, which stays within the aliasing rules that a pointer
// cast between double and integer would break.
inline std::uint64_t bitsOf (double x) noexcept
{
    std::uint64_t b;
    std::memcpy (&b, &x, sizeof b);
    return b;
}

// Inverse of bitsOf: a round trip through both gives back the same bits.
inline double fromBits (std::uint64_t b) noexcept
{
    double x;
    std::memcpy (&x, &b, sizeof x);
    return x;
}

// 2^(j / 256), correctly rounded.
alignas (64) inline constexpr double exp2Table[256] = {
    0x1.0000000000000p+0, 0x1.00b1afa5abcbfp+0, 0x1.0163da9fb3335p+0, 0x1.02168143b0281p+0,
    0x1.02c9a3e778061p+0, 0x1.037d42e11bbccp+0, 0x1.04315e86e7f85p+0, 0x1.04e5f72f654b1p+0,
    0x1.059b0d3158574p+0, 0x1.0650a0e3c1f89p+0, 0x1.0706b29ddf6dep+0, 0x1.07bd42b72a836p+0,
    0x1.0874518759bc8p+0, 0x1.092bdf66607e0p+0, 0x1.09e3ecac6f383p+0, 0x1.0a9c79b1f3919p+0,
    0x1.0b5586cf9890fp+0, 0x1.0c0f145e46c85p+0, 0x1.0cc922b7247f7p+0, 0x1.0d83b23395decp+0,
    0x1.0e3ec32d3d1a2p+0, 0x1.0efa55fdfa9c5p+0, 0x1.0fb66affed31bp+0, 0x1.1073028d7233ep+0,
    0x1.11301d0125b51p+0, 0x1.11edbab5e2ab6p+0, 0x1.12abdc06c31ccp+0, 0x1.136a814f204abp+0,
    0x1.1429aaea92de0p+0, 0x1.14e95934f312ep+0, 0x1.15a98c8a58e51p+0, 0x1.166a45471c3c2p+0,
    0x1.172b83c7d517bp+0, 0x1.17ed48695bbc0p+0, 0x1.18af9388c8deap+0, 0x1.1972658375d2fp+0,
    0x1.1a35beb6fcb75p+0, 0x1.1af99f8138a1cp+0, 0x1.1bbe084045cd4p+0, 0x1.1c82f95281c6bp+0,
    0x1.1d4873168b9aap+0, 0x1.1e0e75eb44027p+0, 0x1.1ed5022fcd91dp+0, 0x1.1f9c18438ce4dp+0,
    0x1.2063b88628cd6p+0, 0x1.212be3578a819p+0, 0x1.21f49917ddc96p+0, 0x1.22bdda27912d1p+0,
    0x1.2387a6e756238p+0, 0x1.2451ffb82140ap+0, 0x1.251ce4fb2a63fp+0, 0x1.25e85711ece75p+0,
    0x1.26b4565e27cddp+0, 0x1.2780e341ddf29p+0, 0x1.284dfe1f56381p+0, 0x1.291ba7591bb70p+0,
    0x1.29e9df51fdee1p+0, 0x1.2ab8a66d10f13p+0, 0x1.2b87fd0dad990p+0, 0x1.2c57e39771b2fp+0,
    0x1.2d285a6e4030bp+0, 0x1.2df961f641589p+0, 0x1.2ecafa93e2f56p+0, 0x1.2f9d24abd886bp+0,
    0x1.306fe0a31b715p+0, 0x1.31432edeeb2fdp+0, 0x1.32170fc4cd831p+0, 0x1.32eb83ba8ea32p+0,
    0x1.33c08b26416ffp+0, 0x1.3496266e3fa2dp+0, 0x1.356c55f929ff1p+0, 0x1.36431a2de883bp+0,
    0x1.371a7373aa9cbp+0, 0x1.37f26231e754ap+0, 0x1.38cae6d05d866p+0, 0x1.39a401b7140efp+0,
    0x1.3a7db34e59ff7p+0, 0x1.3b57fbfec6cf4p+0, 0x1.3c32dc313a8e5p+0, 0x1.3d0e544ede173p+0,
    0x1.3dea64c123422p+0, 0x1.3ec70df1c5175p+0, 0x1.3fa4504ac801cp+0, 0x1.40822c367a024p+0,
    0x1.4160a21f72e2ap+0, 0x1.423fb2709468ap+0, 0x1.431f5d950a897p+0, 0x1.43ffa3f84b9d4p+0,
    0x1.44e086061892dp+0, 0x1.45c2042a7d232p+0, 0x1.46a41ed1d0057p+0, 0x1.4786d668b3237p+0,
    0x1.486a2b5c13cd0p+0, 0x1.494e1e192aed2p+0, 0x1.4a32af0d7d3dep+0, 0x1.4b17dea6db7d7p+0,
    0x1.4bfdad5362a27p+0, 0x1.4ce41b817c114p+0, 0x1.4dcb299fddd0dp+0, 0x1.4eb2d81d8abffp+0,
    0x1.4f9b2769d2ca7p+0, 0x1.508417f4531eep+0, 0x1.516daa2cf6642p+0, 0x1.5257de83f4eefp+0,
    0x1.5342b569d4f82p+0, 0x1.542e2f4f6ad27p+0, 0x1.551a4ca5d920fp+0, 0x1.56070dde910d2p+0,
    0x1.56f4736b527dap+0, 0x1.57e27dbe2c4cfp+0, 0x1.58d12d497c7fdp+0, 0x1.59c0827ff07ccp+0,
    0x1.5ab07dd485429p+0, 0x1.5ba11fba87a03p+0, 0x1.5c9268a5946b7p+0, 0x1.5d84590998b93p+0,
    0x1.5e76f15ad2148p+0, 0x1.5f6a320dceb71p+0, 0x1.605e1b976dc09p+0, 0x1.6152ae6cdf6f4p+0,
    0x1.6247eb03a5585p+0, 0x1.633dd1d1929fdp+0, 0x1.6434634ccc320p+0, 0x1.652b9febc8fb7p+0,
    0x1.6623882552225p+0, 0x1.671c1c70833f6p+0, 0x1.68155d44ca973p+0, 0x1.690f4b19e9538p+0,
    0x1.6a09e667f3bcdp+0, 0x1.6b052fa75173ep+0, 0x1.6c012750bdabfp+0, 0x1.6cfdcddd47645p+0,
    0x1.6dfb23c651a2fp+0, 0x1.6ef9298593ae5p+0, 0x1.6ff7df9519484p+0, 0x1.70f7466f42e87p+0,
    0x1.71f75e8ec5f74p+0, 0x1.72f8286ead08ap+0, 0x1.73f9a48a58174p+0, 0x1.74fbd35d7cbfdp+0,
    0x1.75feb564267c9p+0, 0x1.77024b1ab6e09p+0, 0x1.780694fde5d3fp+0, 0x1.790b938ac1cf6p+0,
    0x1.7a11473eb0187p+0, 0x1.7b17b0976cfdbp+0, 0x1.7c1ed0130c132p+0, 0x1.7d26a62ff86f0p+0,
    0x1.7e2f336cf4e62p+0, 0x1.7f3878491c491p+0, 0x1.80427543e1a12p+0, 0x1.814d2add106d9p+0,
    0x1.82589994cce13p+0, 0x1.8364c1eb941f7p+0, 0x1.8471a4623c7adp+0, 0x1.857f4179f5b21p+0,
    0x1.868d99b4492edp+0, 0x1.879cad931a436p+0, 0x1.88ac7d98a6699p+0, 0x1.89bd0a478580fp+0,
    0x1.8ace5422aa0dbp+0, 0x1.8be05bad61778p+0, 0x1.8cf3216b5448cp+0, 0x1.8e06a5e0866d9p+0,
    0x1.8f1ae99157736p+0, 0x1.902fed0282c8ap+0, 0x1.9145b0b91ffc6p+0, 0x1.925c353aa2fe2p+0,
    0x1.93737b0cdc5e5p+0, 0x1.948b82b5f98e5p+0, 0x1.95a44cbc8520fp+0, 0x1.96bdd9a7670b3p+0,
    0x1.97d829fde4e50p+0, 0x1.98f33e47a22a2p+0, 0x1.9a0f170ca07bap+0, 0x1.9b2bb4d53fe0dp+0,
    0x1.9c49182a3f090p+0, 0x1.9d674194bb8d5p+0, 0x1.9e86319e32323p+0, 0x1.9fa5e8d07f29ep+0,
    0x1.a0c667b5de565p+0, 0x1.a1e7aed8eb8bbp+0, 0x1.a309bec4a2d33p+0, 0x1.a42c980460ad8p+0,
    0x1.a5503b23e255dp+0, 0x1.a674a8af46052p+0, 0x1.a799e1330b358p+0, 0x1.a8bfe53c12e59p+0,
    0x1.a9e6b5579fdbfp+0, 0x1.ab0e521356ebap+0, 0x1.ac36bbfd3f37ap+0, 0x1.ad5ff3a3c2774p+0,
    0x1.ae89f995ad3adp+0, 0x1.afb4ce622f2ffp+0, 0x1.b0e07298db666p+0, 0x1.b20ce6c9a8952p+0,
    0x1.b33a2b84f15fbp+0, 0x1.b468415b749b1p+0, 0x1.b59728de5593ap+0, 0x1.b6c6e29f1c52ap+0,
    0x1.b7f76f2fb5e47p+0, 0x1.b928cf22749e4p+0, 0x1.ba5b030a1064ap+0, 0x1.bb8e0b79a6f1fp+0,
    0x1.bcc1e904bc1d2p+0, 0x1.bdf69c3f3a207p+0, 0x1.bf2c25bd71e09p+0, 0x1.c06286141b33dp+0,
    0x1.c199bdd85529cp+0, 0x1.c2d1cd9fa652cp+0, 0x1.c40ab5fffd07ap+0, 0x1.c544778fafb22p+0,
    0x1.c67f12e57d14bp+0, 0x1.c7ba88988c933p+0, 0x1.c8f6d9406e7b5p+0, 0x1.ca3405751c4dbp+0,
    0x1.cb720dcef9069p+0, 0x1.ccb0f2e6d1675p+0, 0x1.cdf0b555dc3fap+0, 0x1.cf3155b5bab74p+0,
    0x1.d072d4a07897cp+0, 0x1.d1b532b08c968p+0, 0x1.d2f87080d89f2p+0, 0x1.d43c8eacaa1d6p+0,
    0x1.d5818dcfba487p+0, 0x1.d6c76e862e6d3p+0, 0x1.d80e316c98398p+0, 0x1.d955d71ff6075p+0,
    0x1.da9e603db3285p+0, 0x1.dbe7cd63a8315p+0, 0x1.dd321f301b460p+0, 0x1.de7d5641c0658p+0,
    0x1.dfc97337b9b5fp+0, 0x1.e11676b197d17p+0, 0x1.e264614f5a129p+0, 0x1.e3b333b16ee12p+0,
    0x1.e502ee78b3ff6p+0, 0x1.e653924676d76p+0, 0x1.e7a51fbc74c83p+0, 0x1.e8f7977cdb740p+0,
    0x1.ea4afa2a490dap+0, 0x1.eb9f4867cca6ep+0, 0x1.ecf482d8e67f1p+0, 0x1.ee4aaa2188510p+0,
    0x1.efa1bee615a27p+0, 0x1.f0f9c1cb6412ap+0, 0x1.f252b376bba97p+0, 0x1.f3ac948dd7274p+0,
    0x1.f50765b6e4540p+0, 0x1.f6632798844f8p+0, 0x1.f7bfdad9cbe14p+0, 0x1.f91d802243c89p+0,
    0x1.fa7c1819e90d8p+0, 0x1.fbdba3692d514p+0, 0x1.fd3c22b8f71f1p+0, 0x1.fe9d96b2a23d9p+0,
};

// Each entry lets logKernel write log z = logC + log (1 + r) with r = (z - c) / c, the division
// done as a multiplication by invC.
struct LogEntry
{
    double c;    // the centre of the entry's interval, or 1 for the interval holding 1
    double invC; // 1 / c, rounded
    double logC; // log (c), correctly rounded
};

// 512 intervals of the reduced argument in [sqrt (1/2), sqrt (2)).
alignas (64) inline constexpr LogEntry logTable[512] = {
    { 0x1.6a49e667f3bcdp-1, 0x1.69c9f1b6434a7p+0, -0x1.622f3afa8d2d2p-2 },
    { 0x1.6ac9e667f3bcdp-1, 0x1.694a4c04d91e2p+0, -0x1.60c5b0e332845p-2 },
    { 0x1.6b49e667f3bcdp-1, 0x1.68cb00468bf3ep+0, -0x1.5f5ca64487c80p-2 },
    { 0x1.6bc9e667f3bcdp-1, 0x1.684c0e1c69584p+0, -0x1.5df41ac4c95fbp-2 },
    { 0x1.6c49e667f3bcdp-1, 0x1.67cd7528044a1p+0, -0x1.5c8c0e0a92625p-2 },
    { 0x1.6cc9e667f3bcdp-1, 0x1.674f350b74501p+0, -0x1.5b247fbcdc119p-2 },
    { 0x1.6d49e667f3bcdp-1, 0x1.66d14d6954911p+0, -0x1.59bd6f82fd55bp-2 },
    { 0x1.6dc9e667f3bcdp-1, 0x1.6653bde4c2ed4p+0, -0x1.5856dd04aa3a8p-2 },
    { 0x1.6e49e667f3bcdp-1, 0x1.65d686215f1a2p+0, -0x1.56f0c7e9f36cbp-2 },
    { 0x1.6ec9e667f3bcdp-1, 0x1.6559a5c349bfep+0, -0x1.558b2fdb45b8ep-2 },
    { 0x1.6f49e667f3bcdp-1, 0x1.64dd1c6f23986p+0, -0x1.54261481698aep-2 },
    { 0x1.6fc9e667f3bcdp-1, 0x1.6460e9ca0c90ep+0, -0x1.52c17585826e1p-2 },
    { 0x1.7049e667f3bcdp-1, 0x1.63e50d79a2ec8p+0, -0x1.515d52910e8ebp-2 },
    { 0x1.70c9e667f3bcdp-1, 0x1.6369872402692p+0, -0x1.4ff9ab4de63bep-2 },
    { 0x1.7149e667f3bcdp-1, 0x1.62ee566fc3661p+0, -0x1.4e967f663b6abp-2 },
    { 0x1.71c9e667f3bcdp-1, 0x1.62737b03fa0c3p+0, -0x1.4d33ce849939ep-2 },
    { 0x1.7249e667f3bcdp-1, 0x1.61f8f48835782p+0, -0x1.4bd19853e3766p-2 },
    { 0x1.72c9e667f3bcdp-1, 0x1.617ec2a47ee5ep+0, -0x1.4a6fdc7f5620fp-2 },
    { 0x1.7349e667f3bcdp-1, 0x1.6104e50158de6p+0, -0x1.490e9ab284f47p-2 },
    { 0x1.73c9e667f3bcdp-1, 0x1.608b5b47be66dp+0, -0x1.47add2995aecbp-2 },
    { 0x1.7449e667f3bcdp-1, 0x1.6012252122315p+0, -0x1.464d83e019ceep-2 },
    { 0x1.74c9e667f3bcdp-1, 0x1.5f9942376dcf8p+0, -0x1.44edae3359b1bp-2 },
    { 0x1.7549e667f3bcdp-1, 0x1.5f20b23500e6ep+0, -0x1.438e514008876p-2 },
    { 0x1.75c9e667f3bcdp-1, 0x1.5ea874c4b0667p+0, -0x1.422f6cb369a7bp-2 },
    { 0x1.7649e667f3bcdp-1, 0x1.5e308991c5be4p+0, -0x1.40d1003b155b4p-2 },
    { 0x1.76c9e667f3bcdp-1, 0x1.5db8f047fe186p+0, -0x1.3f730b84f8673p-2 },
    { 0x1.7749e667f3bcdp-1, 0x1.5d41a8938993cp+0, -0x1.3e158e3f5399fp-2 },
    { 0x1.77c9e667f3bcdp-1, 0x1.5ccab2210a803p+0, -0x1.3cb88818bb58dp-2 },
    { 0x1.7849e667f3bcdp-1, 0x1.5c540c9d949c2p+0, -0x1.3b5bf8c0172ddp-2 },
    { 0x1.78c9e667f3bcdp-1, 0x1.5bddb7b6ac543p+0, -0x1.39ffdfe4a156fp-2 },
    { 0x1.7949e667f3bcdp-1, 0x1.5b67b31a4603ep+0, -0x1.38a43d35e655cp-2 },
    { 0x1.79c9e667f3bcdp-1, 0x1.5af1fe76c5380p+0, -0x1.37491063c47fap-2 },
    { 0x1.7a49e667f3bcdp-1, 0x1.5a7c997afbf28p+0, -0x1.35ee591e6b8f5p-2 },
    { 0x1.7ac9e667f3bcdp-1, 0x1.5a0783d629effp+0, -0x1.349417165c368p-2 },
    { 0x1.7b49e667f3bcdp-1, 0x1.5992bd37fbee2p+0, -0x1.333a49fc67b0ap-2 },
    { 0x1.7bc9e667f3bcdp-1, 0x1.591e45508af4cp+0, -0x1.31e0f181af563p-2 },
    { 0x1.7c49e667f3bcdp-1, 0x1.58aa1bd05b9eep+0, -0x1.30880d57a430bp-2 },
    { 0x1.7cc9e667f3bcdp-1, 0x1.583640685d662p+0, -0x1.2f2f9d30068fcp-2 },
    { 0x1.7d49e667f3bcdp-1, 0x1.57c2b2c9e9efap+0, -0x1.2dd7a0bce59e3p-2 },
    { 0x1.7dc9e667f3bcdp-1, 0x1.574f72a6c4599p+0, -0x1.2c8017b09ef87p-2 },
    { 0x1.7e49e667f3bcdp-1, 0x1.56dc7fb1188afp+0, -0x1.2b2901bdde436p-2 },
    { 0x1.7ec9e667f3bcdp-1, 0x1.5669d99b7a846p+0, -0x1.29d25e979cc3ep-2 },
    { 0x1.7f49e667f3bcdp-1, 0x1.55f78018e5b21p+0, -0x1.287c2df120f71p-2 },
    { 0x1.7fc9e667f3bcdp-1, 0x1.558572dcbc3f9p+0, -0x1.27266f7dfe2b3p-2 },
    { 0x1.8049e667f3bcdp-1, 0x1.5513b19ac66c7p+0, -0x1.25d122f214193p-2 },
    { 0x1.80c9e667f3bcdp-1, 0x1.54a23c0731e2bp+0, -0x1.247c48018e7f0p-2 },
    { 0x1.8149e667f3bcdp-1, 0x1.543111d6910e2p+0, -0x1.2327de60e4baap-2 },
    { 0x1.81c9e667f3bcdp-1, 0x1.53c032bdda755p+0, -0x1.21d3e5c4d9654p-2 },
    { 0x1.8249e667f3bcdp-1, 0x1.534f9e726813ep+0, -0x1.20805de279f01p-2 },
    { 0x1.82c9e667f3bcdp-1, 0x1.52df54a9f6b57p+0, -0x1.1f2d466f1e409p-2 },
    { 0x1.8349e667f3bcdp-1, 0x1.526f551aa552fp+0, -0x1.1dda9f20684e6p-2 },
    { 0x1.83c9e667f3bcdp-1, 0x1.51ff9f7af4702p+0, -0x1.1c8867ac43c17p-2 },
    { 0x1.8449e667f3bcdp-1, 0x1.51903381c57b1p+0, -0x1.1b369fc8e590ap-2 },
    { 0x1.84c9e667f3bcdp-1, 0x1.512110e65a2c8p+0, -0x1.19e5472ccba10p-2 },
    { 0x1.8549e667f3bcdp-1, 0x1.50b2376053e97p+0, -0x1.18945d8ebc665p-2 },
    { 0x1.85c9e667f3bcdp-1, 0x1.5043a6a7b3267p+0, -0x1.1743e2a5c6831p-2 },
    { 0x1.8649e667f3bcdp-1, 0x1.4fd55e74d6cb3p+0, -0x1.15f3d629406a4p-2 },
    { 0x1.86c9e667f3bcdp-1, 0x1.4f675e807b985p+0, -0x1.14a437d0c800dp-2 },
    { 0x1.8749e667f3bcdp-1, 0x1.4ef9a683bb8d8p+0, -0x1.1355075442406p-2 },
    { 0x1.87c9e667f3bcdp-1, 0x1.4e8c36380d519p+0, -0x1.1206446bdada2p-2 },
    { 0x1.8849e667f3bcdp-1, 0x1.4e1f0d57439adp+0, -0x1.10b7eed003da9p-2 },
    { 0x1.88c9e667f3bcdp-1, 0x1.4db22b9b8c998p+0, -0x1.0f6a0639754dbp-2 },
    { 0x1.8949e667f3bcdp-1, 0x1.4d4590bf7162cp+0, -0x1.0e1c8a612ce3cp-2 },
    { 0x1.89c9e667f3bcdp-1, 0x1.4cd93c7dd55ccp+0, -0x1.0ccf7b006d96ep-2 },
    { 0x1.8a49e667f3bcdp-1, 0x1.4c6d2e91f5ac6p+0, -0x1.0b82d7d0bf509p-2 },
    { 0x1.8ac9e667f3bcdp-1, 0x1.4c0166b768a37p+0, -0x1.0a36a08bee90fp-2 },
    { 0x1.8b49e667f3bcdp-1, 0x1.4b95e4aa1d30ap+0, -0x1.08ead4ec0c152p-2 },
    { 0x1.8bc9e667f3bcdp-1, 0x1.4b2aa8265a4fep+0, -0x1.079f74ab6c7f5p-2 },
    { 0x1.8c49e667f3bcdp-1, 0x1.4abfb0e8be7c7p+0, -0x1.06547f84a7ff1p-2 },
    { 0x1.8cc9e667f3bcdp-1, 0x1.4a54feae3f23ap+0, -0x1.0509f53299f9dp-2 },
    { 0x1.8d49e667f3bcdp-1, 0x1.49ea91342818bp+0, -0x1.03bfd57060b45p-2 },
    { 0x1.8dc9e667f3bcdp-1, 0x1.498068381b0a0p+0, -0x1.02761ff95cfc9p-2 },
    { 0x1.8e49e667f3bcdp-1, 0x1.491683780ef6fp+0, -0x1.012cd48931d43p-2 },
    { 0x1.8ec9e667f3bcdp-1, 0x1.48ace2b24fa6fp+0, -0x1.ffc7e5b78836bp-3 },
    { 0x1.8f49e667f3bcdp-1, 0x1.484385a57d21dp+0, -0x1.fd36f55a74787p-3 },
    { 0x1.8fc9e667f3bcdp-1, 0x1.47da6c108b289p+0, -0x1.faa6d773f7ae5p-3 },
    { 0x1.9049e667f3bcdp-1, 0x1.477195b2c0affp+0, -0x1.f8178b7d62de0p-3 },
    { 0x1.90c9e667f3bcdp-1, 0x1.4709024bb75b1p+0, -0x1.f58910f0882cap-3 },
    { 0x1.9149e667f3bcdp-1, 0x1.46a0b19b5af81p+0, -0x1.f2fb6747ba39cp-3 },
    { 0x1.91c9e667f3bcdp-1, 0x1.4638a361e8fcdp+0, -0x1.f06e8dfdcb7bap-3 },
    { 0x1.9249e667f3bcdp-1, 0x1.45d0d75ff0053p+0, -0x1.ede2848e0d9c4p-3 },
    { 0x1.92c9e667f3bcdp-1, 0x1.45694d564f523p+0, -0x1.eb574a7450d7dp-3 },
    { 0x1.9349e667f3bcdp-1, 0x1.450205063649ep+0, -0x1.e8ccdf2ce35bap-3 },
    { 0x1.93c9e667f3bcdp-1, 0x1.449afe3123f84p+0, -0x1.e643423490a6ap-3 },
    { 0x1.9449e667f3bcdp-1, 0x1.44343898e6916p+0, -0x1.e3ba7308a0ea4p-3 },
    { 0x1.94c9e667f3bcdp-1, 0x1.43cdb3ff9af41p+0, -0x1.e1327126d86cep-3 },
    { 0x1.9549e667f3bcdp-1, 0x1.43677027ac2dcp+0, -0x1.deab3c0d76ecep-3 },
    { 0x1.95c9e667f3bcdp-1, 0x1.43016cd3d2ff2p+0, -0x1.dc24d33b3704dp-3 },
    { 0x1.9649e667f3bcdp-1, 0x1.429ba9c71561cp+0, -0x1.d99f362f4d904p-3 },
    { 0x1.96c9e667f3bcdp-1, 0x1.423626c4c60e9p+0, -0x1.d71a646969122p-3 },
    { 0x1.9749e667f3bcdp-1, 0x1.41d0e39084054p+0, -0x1.d4965d69b11b8p-3 },
    { 0x1.97c9e667f3bcdp-1, 0x1.416bdfee3a14ap+0, -0x1.d21320b0c5b3ap-3 },
    { 0x1.9849e667f3bcdp-1, 0x1.41071ba21e63dp+0, -0x1.cf90adbfbec0bp-3 },
    { 0x1.98c9e667f3bcdp-1, 0x1.40a29670b1fc0p+0, -0x1.cd0f04182b719p-3 },
    { 0x1.9949e667f3bcdp-1, 0x1.403e501ec053dp+0, -0x1.ca8e233c11a89p-3 },
    { 0x1.99c9e667f3bcdp-1, 0x1.3fda48715edabp+0, -0x1.c80e0aaded671p-3 },
    { 0x1.9a49e667f3bcdp-1, 0x1.3f767f2dec85ap+0, -0x1.c58eb9f0b03a0p-3 },
    { 0x1.9ac9e667f3bcdp-1, 0x1.3f12f41a115cbp+0, -0x1.c3103087c0a73p-3 },
    { 0x1.9b49e667f3bcdp-1, 0x1.3eafa6fbbe092p+0, -0x1.c0926df6f99bap-3 },
    { 0x1.9bc9e667f3bcdp-1, 0x1.3e4c97992b64dp+0, -0x1.be1571c2a9dadp-3 },
    { 0x1.9c49e667f3bcdp-1, 0x1.3de9c5b8da09dp+0, -0x1.bb993b6f936ecp-3 },
    { 0x1.9cc9e667f3bcdp-1, 0x1.3d87312191e37p+0, -0x1.b91dca82eb18cp-3 },
    { 0x1.9d49e667f3bcdp-1, 0x1.3d24d99a61bf8p+0, -0x1.b6a31e8257c37p-3 },
    { 0x1.9dc9e667f3bcdp-1, 0x1.3cc2beea9ee12p+0, -0x1.b42936f3f1f53p-3 },
    { 0x1.9e49e667f3bcdp-1, 0x1.3c60e0d9e4936p+0, -0x1.b1b0135e4343cp-3 },
    { 0x1.9ec9e667f3bcdp-1, 0x1.3bff3f3013bd9p+0, -0x1.af37b34845c8cp-3 },
    { 0x1.9f49e667f3bcdp-1, 0x1.3b9dd9b55277ep+0, -0x1.acc016396396ap-3 },
    { 0x1.9fc9e667f3bcdp-1, 0x1.3b3cb0320ba0fp+0, -0x1.aa493bb9762ecp-3 },
    { 0x1.a049e667f3bcdp-1, 0x1.3adbc26eee73ep+0, -0x1.a7d32350c5f88p-3 },
    { 0x1.a0c9e667f3bcdp-1, 0x1.3a7b1034ee1f8p+0, -0x1.a55dcc8809b89p-3 },
    { 0x1.a149e667f3bcdp-1, 0x1.3a1a994d415e2p+0, -0x1.a2e936e86609cp-3 },
    { 0x1.a1c9e667f3bcdp-1, 0x1.39ba5d81620e1p+0, -0x1.a07561fb6cd64p-3 },
    { 0x1.a249e667f3bcdp-1, 0x1.395a5c9b0ccabp+0, -0x1.9e024d4b1cd1bp-3 },
    { 0x1.a2c9e667f3bcdp-1, 0x1.38fa96644086cp+0, -0x1.9b8ff861e0f3fp-3 },
    { 0x1.a349e667f3bcdp-1, 0x1.389b0aa73e272p+0, -0x1.991e62ca8ff51p-3 },
    { 0x1.a3c9e667f3bcdp-1, 0x1.383bb92e881ddp+0, -0x1.96ad8c106bc9ep-3 },
    { 0x1.a449e667f3bcdp-1, 0x1.37dca1c4e206dp+0, -0x1.943d73bf2120cp-3 },
    { 0x1.a4c9e667f3bcdp-1, 0x1.377dc43550444p+0, -0x1.91ce1962c6e05p-3 },
    { 0x1.a549e667f3bcdp-1, 0x1.371f204b179ccp+0, -0x1.8f5f7c87dda5bp-3 },
    { 0x1.a5c9e667f3bcdp-1, 0x1.36c0b5d1bcd91p+0, -0x1.8cf19cbb4f44bp-3 },
    { 0x1.a649e667f3bcdp-1, 0x1.3662849504639p+0, -0x1.8a84798a6e478p-3 },
    { 0x1.a6c9e667f3bcdp-1, 0x1.36048c60f1e77p+0, -0x1.88181282f5708p-3 },
    { 0x1.a749e667f3bcdp-1, 0x1.35a6cd01c7f19p+0, -0x1.85ac6733073bap-3 },
    { 0x1.a7c9e667f3bcdp-1, 0x1.3549464407914p+0, -0x1.834177292d611p-3 },
    { 0x1.a849e667f3bcdp-1, 0x1.34ebf7f46ff9ep+0, -0x1.80d741f45858ep-3 },
    { 0x1.a8c9e667f3bcdp-1, 0x1.348ee1dffe258p+0, -0x1.7e6dc723dedebp-3 },
    { 0x1.a949e667f3bcdp-1, 0x1.343203d3ec77cp+0, -0x1.7c0506477d76ep-3 },
    { 0x1.a9c9e667f3bcdp-1, 0x1.33d55d9db261ap+0, -0x1.799cfeef55f3cp-3 },
    { 0x1.aa49e667f3bcdp-1, 0x1.3378ef0b04059p+0, -0x1.7735b0abeefc3p-3 },
    { 0x1.aac9e667f3bcdp-1, 0x1.331cb7e9d1dccp+0, -0x1.74cf1b0e33924p-3 },
    { 0x1.ab49e667f3bcdp-1, 0x1.32c0b808485ccp+0, -0x1.72693da7729afp-3 },
    { 0x1.abc9e667f3bcdp-1, 0x1.3264ef34cf9d6p+0, -0x1.700418095e66fp-3 },
    { 0x1.ac49e667f3bcdp-1, 0x1.32095d3e0b000p+0, -0x1.6d9fa9c60c3b1p-3 },
    { 0x1.acc9e667f3bcdp-1, 0x1.31ae01f2d8d6dp+0, -0x1.6b3bf26ff3da9p-3 },
    { 0x1.ad49e667f3bcdp-1, 0x1.3152dd22520d2p+0, -0x1.68d8f199ef117p-3 },
    { 0x1.adc9e667f3bcdp-1, 0x1.30f7ee9bc9cfep+0, -0x1.6676a6d7393f5p-3 },
    { 0x1.ae49e667f3bcdp-1, 0x1.309d362ecd373p+0, -0x1.641511bb6ee3bp-3 },
    { 0x1.aec9e667f3bcdp-1, 0x1.3042b3ab22f06p+0, -0x1.61b431da8d2a3p-3 },
    { 0x1.af49e667f3bcdp-1, 0x1.2fe866e0cae84p+0, -0x1.5f5406c8f177bp-3 },
    { 0x1.afc9e667f3bcdp-1, 0x1.2f8e4f9ffdf67p+0, -0x1.5cf4901b58f87p-3 },
    { 0x1.b049e667f3bcdp-1, 0x1.2f346db92d88fp+0, -0x1.5a95cd66e02e1p-3 },
    { 0x1.b0c9e667f3bcdp-1, 0x1.2edac0fd0350dp+0, -0x1.5837be41027f6p-3 },
    { 0x1.b149e667f3bcdp-1, 0x1.2e81493c60eecp+0, -0x1.55da623f99c78p-3 },
    { 0x1.b1c9e667f3bcdp-1, 0x1.2e2806485fa08p+0, -0x1.537db8f8dde6dp-3 },
    { 0x1.b249e667f3bcdp-1, 0x1.2dcef7f24fef5p+0, -0x1.5121c2036453dp-3 },
    { 0x1.b2c9e667f3bcdp-1, 0x1.2d761e0bb95e0p+0, -0x1.4ec67cf61facep-3 },
    { 0x1.b349e667f3bcdp-1, 0x1.2d1d78665a18ap+0, -0x1.4c6be9685f4abp-3 },
    { 0x1.b3c9e667f3bcdp-1, 0x1.2cc506d426a3ep+0, -0x1.4a1206f1ced32p-3 },
    { 0x1.b449e667f3bcdp-1, 0x1.2c6cc927498d8p+0, -0x1.47b8d52a75cd1p-3 },
    { 0x1.b4c9e667f3bcdp-1, 0x1.2c14bf32231d0p+0, -0x1.456053aab7346p-3 },
    { 0x1.b549e667f3bcdp-1, 0x1.2bbce8c749055p+0, -0x1.4308820b510eep-3 },
    { 0x1.b5c9e667f3bcdp-1, 0x1.2b6545b986165p+0, -0x1.40b15fe55c020p-3 },
    { 0x1.b649e667f3bcdp-1, 0x1.2b0dd5dbd9ef6p+0, -0x1.3e5aecd24ae89p-3 },
    { 0x1.b6c9e667f3bcdp-1, 0x1.2ab6990178b2bp+0, -0x1.3c05286bea698p-3 },
    { 0x1.b749e667f3bcdp-1, 0x1.2a5f8efdcab83p+0, -0x1.39b0124c608f6p-3 },
    { 0x1.b7c9e667f3bcdp-1, 0x1.2a08b7a46c421p+0, -0x1.375baa0e2c601p-3 },
    { 0x1.b849e667f3bcdp-1, 0x1.29b212c92d310p+0, -0x1.3507ef4c25754p-3 },
    { 0x1.b8c9e667f3bcdp-1, 0x1.295ba04010b95p+0, -0x1.32b4e1a17b956p-3 },
    { 0x1.b949e667f3bcdp-1, 0x1.29055fdd4d18ap+0, -0x1.306280a9b64d9p-3 },
    { 0x1.b9c9e667f3bcdp-1, 0x1.28af51754b4bcp+0, -0x1.2e10cc00b48b9p-3 },
    { 0x1.ba49e667f3bcdp-1, 0x1.285974dca6c55p+0, -0x1.2bbfc342ac38ap-3 },
    { 0x1.bac9e667f3bcdp-1, 0x1.2803c9e82d24fp+0, -0x1.296f660c29d50p-3 },
    { 0x1.bb49e667f3bcdp-1, 0x1.27ae506cddeebp+0, -0x1.271fb3fa10139p-3 },
    { 0x1.bbc9e667f3bcdp-1, 0x1.2759083fea430p+0, -0x1.24d0aca99776bp-3 },
    { 0x1.bc49e667f3bcdp-1, 0x1.2703f136b497ap+0, -0x1.22824fb84decfp-3 },
    { 0x1.bcc9e667f3bcdp-1, 0x1.26af0b26d0702p+0, -0x1.20349cc4166f1p-3 },
    { 0x1.bd49e667f3bcdp-1, 0x1.265a55e60217dp+0, -0x1.1de7936b289dcp-3 },
    { 0x1.bdc9e667f3bcdp-1, 0x1.2605d14a3e5b5p+0, -0x1.1b9b334c1060bp-3 },
    { 0x1.be49e667f3bcdp-1, 0x1.25b17d29aa438p+0, -0x1.194f7c05ad85ap-3 },
    { 0x1.bec9e667f3bcdp-1, 0x1.255d595a9acfep+0, -0x1.17046d3733604p-3 },
    { 0x1.bf49e667f3bcdp-1, 0x1.250965b394b24p+0, -0x1.14ba0680286a8p-3 },
    { 0x1.bfc9e667f3bcdp-1, 0x1.24b5a20b4c0abp+0, -0x1.1270478065e59p-3 },
    { 0x1.c049e667f3bcdp-1, 0x1.24620e38a4236p+0, -0x1.10272fd8177aep-3 },
    { 0x1.c0c9e667f3bcdp-1, 0x1.240eaa12af2dbp+0, -0x1.0ddebf27badecp-3 },
    { 0x1.c149e667f3bcdp-1, 0x1.23bb7570adff5p+0, -0x1.0b96f5101f720p-3 },
    { 0x1.c1c9e667f3bcdp-1, 0x1.2368702a0fcfep+0, -0x1.094fd13265e5cp-3 },
    { 0x1.c249e667f3bcdp-1, 0x1.23159a1671f70p+0, -0x1.0709532fffde4p-3 },
    { 0x1.c2c9e667f3bcdp-1, 0x1.22c2f30d9faacp+0, -0x1.04c37aaaaf973p-3 },
    { 0x1.c349e667f3bcdp-1, 0x1.22707ae791bebp+0, -0x1.027e474487885p-3 },
    { 0x1.c3c9e667f3bcdp-1, 0x1.221e317c6e635p+0, -0x1.0039b89fea0a3p-3 },
    { 0x1.c449e667f3bcdp-1, 0x1.21cc16a488e5bp+0, -0x1.fbeb9cbf11f7cp-4 },
    { 0x1.c4c9e667f3bcdp-1, 0x1.217a2a38616fdp+0, -0x1.f765104ccad1dp-4 },
    { 0x1.c549e667f3bcdp-1, 0x1.21286c10a4c92p+0, -0x1.f2dfcb2f9e5fdp-4 },
    { 0x1.c5c9e667f3bcdp-1, 0x1.20d6dc062c17fp+0, -0x1.ee5bccaec952ep-4 },
    { 0x1.c649e667f3bcdp-1, 0x1.208579f1fca26p+0, -0x1.e9d91412249f6p-4 },
    { 0x1.c6c9e667f3bcdp-1, 0x1.203445ad4790ep+0, -0x1.e557a0a224cc9p-4 },
    { 0x1.c749e667f3bcdp-1, 0x1.1fe33f1169b00p+0, -0x1.e0d771a7d945dp-4 },
    { 0x1.c7c9e667f3bcdp-1, 0x1.1f9265f7eb338p+0, -0x1.dc58866cebac7p-4 },
    { 0x1.c849e667f3bcdp-1, 0x1.1f41ba3a7f793p+0, -0x1.d7dade3b9f2a7p-4 },
    { 0x1.c8c9e667f3bcdp-1, 0x1.1ef13bb304cccp+0, -0x1.d35e785ecfc68p-4 },
    { 0x1.c949e667f3bcdp-1, 0x1.1ea0ea3b842b6p+0, -0x1.cee35421f1b89p-4 },
    { 0x1.c9c9e667f3bcdp-1, 0x1.1e50c5ae31083p+0, -0x1.ca6970d110bfbp-4 },
    { 0x1.ca49e667f3bcdp-1, 0x1.1e00cde569110p+0, -0x1.c5f0cdb8cf78ap-4 },
    { 0x1.cac9e667f3bcdp-1, 0x1.1db102bbb3f34p+0, -0x1.c1796a2666b53p-4 },
    { 0x1.cb49e667f3bcdp-1, 0x1.1d61640bc321dp+0, -0x1.bd034567a4d52p-4 },
    { 0x1.cbc9e667f3bcdp-1, 0x1.1d11f1b0719a6p+0, -0x1.b88e5ecaed1efp-4 },
    { 0x1.cc49e667f3bcdp-1, 0x1.1cc2ab84c3ac0p+0, -0x1.b41ab59f371abp-4 },
    { 0x1.ccc9e667f3bcdp-1, 0x1.1c739163e6bddp+0, -0x1.afa849340decbp-4 },
    { 0x1.cd49e667f3bcdp-1, 0x1.1c24a3293115bp+0, -0x1.ab3718d98fb23p-4 },
    { 0x1.cdc9e667f3bcdp-1, 0x1.1bd5e0b0219fbp+0, -0x1.a6c723e06cdd9p-4 },
    { 0x1.ce49e667f3bcdp-1, 0x1.1b8749d45fb62p+0, -0x1.a2586999e794ep-4 },
    { 0x1.cec9e667f3bcdp-1, 0x1.1b38de71bae92p+0, -0x1.9deae957d3103p-4 },
    { 0x1.cf49e667f3bcdp-1, 0x1.1aea9e642ac77p+0, -0x1.997ea26c92f92p-4 },
    { 0x1.cfc9e667f3bcdp-1, 0x1.1a9c8987cea73p+0, -0x1.9513942b1acbbp-4 },
    { 0x1.d049e667f3bcdp-1, 0x1.1a4e9fb8ed6efp+0, -0x1.90a9bde6ed372p-4 },
    { 0x1.d0c9e667f3bcdp-1, 0x1.1a00e0d3f55f4p+0, -0x1.8c411ef41b807p-4 },
    { 0x1.d149e667f3bcdp-1, 0x1.19b34cb57bdcbp+0, -0x1.87d9b6a744e53p-4 },
    { 0x1.d1c9e667f3bcdp-1, 0x1.1965e33a3d39cp+0, -0x1.8373845595ff7p-4 },
    { 0x1.d249e667f3bcdp-1, 0x1.1918a43f1c81ep+0, -0x1.7f0e8754c82a8p-4 },
    { 0x1.d2c9e667f3bcdp-1, 0x1.18cb8fa12343dp+0, -0x1.7aaabefb20e87p-4 },
    { 0x1.d349e667f3bcdp-1, 0x1.187ea53d815d5p+0, -0x1.76482a9f71485p-4 },
    { 0x1.d3c9e667f3bcdp-1, 0x1.1831e4f18cc6ap+0, -0x1.71e6c999154d7p-4 },
    { 0x1.d449e667f3bcdp-1, 0x1.17e54e9ac15e2p+0, -0x1.6d869b3ff3578p-4 },
    { 0x1.d4c9e667f3bcdp-1, 0x1.1798e216c0b51p+0, -0x1.69279eec7b8b3p-4 },
    { 0x1.d549e667f3bcdp-1, 0x1.174c9f4351dbap+0, -0x1.64c9d3f7a73bcp-4 },
    { 0x1.d5c9e667f3bcdp-1, 0x1.170085fe612e6p+0, -0x1.606d39baf855cp-4 },
    { 0x1.d649e667f3bcdp-1, 0x1.16b4962600232p+0, -0x1.5c11cf9078c9dp-4 },
    { 0x1.d6c9e667f3bcdp-1, 0x1.1668cf9865168p+0, -0x1.57b794d2b9f8fp-4 },
    { 0x1.d749e667f3bcdp-1, 0x1.161d3233eb1a4p+0, -0x1.535e88dcd4215p-4 },
    { 0x1.d7c9e667f3bcdp-1, 0x1.15d1bdd711c2dp+0, -0x1.4f06ab0a65cb9p-4 },
    { 0x1.d849e667f3bcdp-1, 0x1.158672607cf67p+0, -0x1.4aaffab793397p-4 },
    { 0x1.d8c9e667f3bcdp-1, 0x1.153b4faef4bb9p+0, -0x1.465a774105d4bp-4 },
    { 0x1.d949e667f3bcdp-1, 0x1.14f055a165085p+0, -0x1.42062003eb9f2p-4 },
    { 0x1.d9c9e667f3bcdp-1, 0x1.14a58416dd91bp+0, -0x1.3db2f45df6a30p-4 },
    { 0x1.da49e667f3bcdp-1, 0x1.145adaee919b9p+0, -0x1.3960f3ad5c64dp-4 },
    { 0x1.dac9e667f3bcdp-1, 0x1.14105a07d7c87p+0, -0x1.35101d50d554ep-4 },
    { 0x1.db49e667f3bcdp-1, 0x1.13c6014229ea5p+0, -0x1.30c070a79c42dp-4 },
    { 0x1.dbc9e667f3bcdp-1, 0x1.137bd07d24d2cp+0, -0x1.2c71ed116dd0cp-4 },
    { 0x1.dc49e667f3bcdp-1, 0x1.1331c79888246p+0, -0x1.282491ee87e7ep-4 },
    { 0x1.dcc9e667f3bcdp-1, 0x1.12e7e6743623cp+0, -0x1.23d85e9fa92d9p-4 },
    { 0x1.dd49e667f3bcdp-1, 0x1.129e2cf033894p+0, -0x1.1f8d528610791p-4 },
    { 0x1.ddc9e667f3bcdp-1, 0x1.12549aeca752bp+0, -0x1.1b436d037c4a4p-4 },
    { 0x1.de49e667f3bcdp-1, 0x1.120b3049da958p+0, -0x1.16faad7a2a40bp-4 },
    { 0x1.dec9e667f3bcdp-1, 0x1.11c1ece838515p+0, -0x1.12b3134cd693dp-4 },
    { 0x1.df49e667f3bcdp-1, 0x1.1178d0a84d428p+0, -0x1.0e6c9ddebb8b6p-4 },
    { 0x1.dfc9e667f3bcdp-1, 0x1.112fdb6ac7b53p+0, -0x1.0a274c9390f93p-4 },
    { 0x1.e049e667f3bcdp-1, 0x1.10e70d107758bp+0, -0x1.05e31ecf8bb2fp-4 },
    { 0x1.e0c9e667f3bcdp-1, 0x1.109e657a4d12ep+0, -0x1.01a013f75d0d2p-4 },
    { 0x1.e149e667f3bcdp-1, 0x1.1055e4895ad40p+0, -0x1.fabc56e064acep-5 },
    { 0x1.e1c9e667f3bcdp-1, 0x1.100d8a1ed36b2p+0, -0x1.f23ac93f68a85p-5 },
    { 0x1.e249e667f3bcdp-1, 0x1.0fc5561c0a5a0p+0, -0x1.e9bb7dd80d7d8p-5 },
    { 0x1.e2c9e667f3bcdp-1, 0x1.0f7d486273aa3p+0, -0x1.e13e73778f7f3p-5 },
    { 0x1.e349e667f3bcdp-1, 0x1.0f3560d3a3c1cp+0, -0x1.d8c3a8ec1ede5p-5 },
    { 0x1.e3c9e667f3bcdp-1, 0x1.0eed9f514f385p+0, -0x1.d04b1d04dea7ap-5 },
    { 0x1.e449e667f3bcdp-1, 0x1.0ea603bd4aacfp+0, -0x1.c7d4ce91e3c30p-5 },
    { 0x1.e4c9e667f3bcdp-1, 0x1.0e5e8df98a9b5p+0, -0x1.bf60bc6433f3bp-5 },
    { 0x1.e549e667f3bcdp-1, 0x1.0e173de823324p+0, -0x1.b6eee54dc4da5p-5 },
    { 0x1.e5c9e667f3bcdp-1, 0x1.0dd0136b48298p+0, -0x1.ae7f48217af7bp-5 },
    { 0x1.e649e667f3bcdp-1, 0x1.0d890e654c988p+0, -0x1.a611e3b328b14p-5 },
    { 0x1.e6c9e667f3bcdp-1, 0x1.0d422eb8a2ccfp+0, -0x1.9da6b6d78d56dp-5 },
    { 0x1.e749e667f3bcdp-1, 0x1.0cfb7447dc221p+0, -0x1.953dc06454298p-5 },
    { 0x1.e7c9e667f3bcdp-1, 0x1.0cb4def5a8d7ap+0, -0x1.8cd6ff301363cp-5 },
    { 0x1.e849e667f3bcdp-1, 0x1.0c6e6ea4d7e97p+0, -0x1.847272124b432p-5 },
    { 0x1.e8c9e667f3bcdp-1, 0x1.0c28233856e76p+0, -0x1.7c1017e36512cp-5 },
    { 0x1.e949e667f3bcdp-1, 0x1.0be1fc9331cd2p+0, -0x1.73afef7cb237ap-5 },
    { 0x1.e9c9e667f3bcdp-1, 0x1.0b9bfa9892da8p+0, -0x1.6b51f7b86b3d9p-5 },
    { 0x1.ea49e667f3bcdp-1, 0x1.0b561d2bc26bfp+0, -0x1.62f62f71aee5ep-5 },
    { 0x1.eac9e667f3bcdp-1, 0x1.0b10643026d35p+0, -0x1.5a9c958481373p-5 },
    { 0x1.eb49e667f3bcdp-1, 0x1.0acacf894430cp+0, -0x1.524528cdca8e2p-5 },
    { 0x1.ebc9e667f3bcdp-1, 0x1.0a855f1abc4bfp+0, -0x1.49efe82b56af8p-5 },
    { 0x1.ec49e667f3bcdp-1, 0x1.0a4012c84e6dcp+0, -0x1.419cd27bd3dbep-5 },
    { 0x1.ecc9e667f3bcdp-1, 0x1.09faea75d7398p+0, -0x1.394be69ed1e42p-5 },
    { 0x1.ed49e667f3bcdp-1, 0x1.09b5e60750872p+0, -0x1.30fd2374c13eep-5 },
    { 0x1.edc9e667f3bcdp-1, 0x1.09710560d13d9p+0, -0x1.28b087def21fdp-5 },
    { 0x1.ee49e667f3bcdp-1, 0x1.092c48668d2c8p+0, -0x1.206612bf938fap-5 },
    { 0x1.eec9e667f3bcdp-1, 0x1.08e7aefcd4e7ap+0, -0x1.181dc2f9b2857p-5 },
    { 0x1.ef49e667f3bcdp-1, 0x1.08a3390815a12p+0, -0x1.0fd7977139011p-5 },
    { 0x1.efc9e667f3bcdp-1, 0x1.085ee66cd904bp+0, -0x1.07938f0aed26dp-5 },
    { 0x1.f049e667f3bcdp-1, 0x1.081ab70fc5130p+0, -0x1.fea35158e0b85p-6 },
    { 0x1.f0c9e667f3bcdp-1, 0x1.07d6aad59bfd3p+0, -0x1.ee23c6787ccbap-6 },
    { 0x1.f149e667f3bcdp-1, 0x1.0792c1a33c005p+0, -0x1.dda87b43590d2p-6 },
    { 0x1.f1c9e667f3bcdp-1, 0x1.074efb5d9f41bp+0, -0x1.cd316d89d13f3p-6 },
    { 0x1.f249e667f3bcdp-1, 0x1.070b57e9dbaacp+0, -0x1.bcbe9b1df0a3ap-6 },
    { 0x1.f2c9e667f3bcdp-1, 0x1.06c7d72d22c57p+0, -0x1.ac5001d370406p-6 },
    { 0x1.f349e667f3bcdp-1, 0x1.0684790cc1990p+0, -0x1.9be59f7fb526ap-6 },
    { 0x1.f3c9e667f3bcdp-1, 0x1.06413d6e2086ap+0, -0x1.8b7f71f9cebc4p-6 },
    { 0x1.f449e667f3bcdp-1, 0x1.05fe2436c3267p+0, -0x1.7b1d771a7506fp-6 },
    { 0x1.f4c9e667f3bcdp-1, 0x1.05bb2d4c4824dp+0, -0x1.6abfacbc06fa4p-6 },
    { 0x1.f549e667f3bcdp-1, 0x1.05785894691fbp+0, -0x1.5a6610ba88c73p-6 },
    { 0x1.f5c9e667f3bcdp-1, 0x1.0535a5f4fa844p+0, -0x1.4a10a0f3a22e2p-6 },
    { 0x1.f649e667f3bcdp-1, 0x1.04f31553eb6d0p+0, -0x1.39bf5b469cd34p-6 },
    { 0x1.f6c9e667f3bcdp-1, 0x1.04b0a697457f4p+0, -0x1.29723d9462946p-6 },
    { 0x1.f749e667f3bcdp-1, 0x1.046e59a52cca0p+0, -0x1.192945bf7be18p-6 },
    { 0x1.f7c9e667f3bcdp-1, 0x1.042c2e63dfa40p+0, -0x1.08e471ac0e177p-6 },
    { 0x1.f849e667f3bcdp-1, 0x1.03ea24b9b68a6p+0, -0x1.f1477e7fb3b82p-7 },
    { 0x1.f8c9e667f3bcdp-1, 0x1.03a83c8d23ffbp+0, -0x1.d0ce58c472fa3p-7 },
    { 0x1.f949e667f3bcdp-1, 0x1.036675c4b46aep+0, -0x1.b05d6df83ea1cp-7 },
    { 0x1.f9c9e667f3bcdp-1, 0x1.0324d0470df69p+0, -0x1.8ff4b9f02831fp-7 },
    { 0x1.fa49e667f3bcdp-1, 0x1.02e34bfaf0703p+0, -0x1.6f9438846acdfp-7 },
    { 0x1.fac9e667f3bcdp-1, 0x1.02a1e8c735281p+0, -0x1.4f3be59068070p-7 },
    { 0x1.fb49e667f3bcdp-1, 0x1.0260a692ced0fp+0, -0x1.2eebbcf2a4ad9p-7 },
    { 0x1.fbc9e667f3bcdp-1, 0x1.021f8544c9600p+0, -0x1.0ea3ba8cc5a77p-7 },
    { 0x1.fc49e667f3bcdp-1, 0x1.01de84c449ed4p+0, -0x1.dcc7b48719926p-8 },
    { 0x1.fcc9e667f3bcdp-1, 0x1.019da4f88e938p+0, -0x1.9c582ffdab67dp-8 },
    { 0x1.fd49e667f3bcdp-1, 0x1.015ce5c8ee518p+0, -0x1.5bf8df53256d9p-8 },
    { 0x1.fdc9e667f3bcdp-1, 0x1.011c471cd8ea3p+0, -0x1.1ba9ba6393691p-8 },
    { 0x1.fe49e667f3bcdp-1, 0x1.00dbc8dbd6c5fp+0, -0x1.b6d5722244335p-9 },
    { 0x1.fec9e667f3bcdp-1, 0x1.009b6aed88d38p+0, -0x1.3677a68832268p-9 },
    { 0x1.ff49e667f3bcdp-1, 0x1.005b2d39a8696p+0, -0x1.6c7403ab5281ep-10 },
    { 0x1.0000000000000p+0, 0x1.0000000000000p+0, 0x0.0p+0 },
    { 0x1.0049e667f3bcdp+0, 0x1.ff6c5dce3863dp-1, 0x1.276efd95dc641p-10 },
    { 0x1.00c9e667f3bcdp+0, 0x1.fe6d70acf0f8cp-1, 0x1.932de7d0375f6p-9 },
    { 0x1.0149e667f3bcdp+0, 0x1.fd6f8131ebdf7p-1, 0x1.49128cdf1dad1p-8 },
    { 0x1.01c9e667f3bcdp+0, 0x1.fc728de35386dp-1, 0x1.c84ec984c3459p-8 },
    { 0x1.0249e667f3bcdp+0, 0x1.fb76954a3f56ap-1, 0x1.23a5f45a9d879p-7 },
    { 0x1.02c9e667f3bcdp+0, 0x1.fa7b95f2ac738p-1, 0x1.63051477ab2bdp-7 },
    { 0x1.0349e667f3bcdp+0, 0x1.f9818e6b7697cp-1, 0x1.a244e42aa0d76p-7 },
    { 0x1.03c9e667f3bcdp+0, 0x1.f8887d4651022p-1, 0x1.e16582569dd47p-7 },
    { 0x1.0449e667f3bcdp+0, 0x1.f7906117bf78bp-1, 0x1.103386d892780p-6 },
    { 0x1.04c9e667f3bcdp+0, 0x1.f69938770f60ap-1, 0x1.2fa4d2613b0e0p-6 },
    { 0x1.0549e667f3bcdp+0, 0x1.f5a301fe50ea6p-1, 0x1.4f06b2f2f39b0p-6 },
    { 0x1.05c9e667f3bcdp+0, 0x1.f4adbc4a5051ap-1, 0x1.6e5937a51dfa0p-6 },
    { 0x1.0649e667f3bcdp+0, 0x1.f3b965fa8f315p-1, 0x1.8d9c6f78fe7dap-6 },
    { 0x1.06c9e667f3bcdp+0, 0x1.f2c5fdb13deacp-1, 0x1.acd06959e7112p-6 },
    { 0x1.0749e667f3bcdp+0, 0x1.f1d3821335207p-1, 0x1.cbf5341d61f07p-6 },
    { 0x1.07c9e667f3bcdp+0, 0x1.f0e1f1c7ef437p-1, 0x1.eb0ade835bf8dp-6 },
    { 0x1.0849e667f3bcdp+0, 0x1.eff14b798233ep-1, 0x1.0508bb9b27492p-5 },
    { 0x1.08c9e667f3bcdp+0, 0x1.ef018dd498f3bp-1, 0x1.14848665b49a4p-5 },
    { 0x1.0949e667f3bcdp+0, 0x1.ee12b7886d6b7p-1, 0x1.23f8d6e15d435p-5 },
    { 0x1.09c9e667f3bcdp+0, 0x1.ed24c746c241dp-1, 0x1.3365b443ac8e3p-5 },
    { 0x1.0a49e667f3bcdp+0, 0x1.ec37bbc3dcc3fp-1, 0x1.42cb25b7c5e8ap-5 },
    { 0x1.0ac9e667f3bcdp+0, 0x1.eb4b93b67ee02p-1, 0x1.5229325e78e15p-5 },
    { 0x1.0b49e667f3bcdp+0, 0x1.ea604dd7e1315p-1, 0x1.617fe14e54f4fp-5 },
    { 0x1.0bc9e667f3bcdp+0, 0x1.e975e8e3ad1bbp-1, 0x1.70cf3993bd2c4p-5 },
    { 0x1.0c49e667f3bcdp+0, 0x1.e88c6397f6faap-1, 0x1.80174230fb8acp-5 },
    { 0x1.0cc9e667f3bcdp+0, 0x1.e7a3bcb5385e8p-1, 0x1.8f58021e544f5p-5 },
    { 0x1.0d49e667f3bcdp+0, 0x1.e6bbf2fe4a5b8p-1, 0x1.9e91804a19076p-5 },
    { 0x1.0dc9e667f3bcdp+0, 0x1.e5d505385fe8ap-1, 0x1.adc3c398bb743p-5 },
    { 0x1.0e49e667f3bcdp+0, 0x1.e4eef22b004e2p-1, 0x1.bceed2e4e043bp-5 },
    { 0x1.0ec9e667f3bcdp+0, 0x1.e409b8a001a47p-1, 0x1.cc12b4ff719cep-5 },
    { 0x1.0f49e667f3bcdp+0, 0x1.e325576383627p-1, 0x1.db2f70afb180dp-5 },
    { 0x1.0fc9e667f3bcdp+0, 0x1.e241cd43e8faap-1, 0x1.ea450cb34bff9p-5 },
    { 0x1.1049e667f3bcdp+0, 0x1.e15f1911d4887p-1, 0x1.f9538fbe69431p-5 },
    { 0x1.10c9e667f3bcdp+0, 0x1.e07d39a0218bap-1, 0x1.042d803ddfb79p-4 },
    { 0x1.1149e667f3bcdp+0, 0x1.df9c2dc3dfb2fp-1, 0x1.0badb2c6522bfp-4 },
    { 0x1.11c9e667f3bcdp+0, 0x1.debbf4544db56p-1, 0x1.132a62c48f871p-4 },
    { 0x1.1249e667f3bcdp+0, 0x1.dddc8c2ad439cp-1, 0x1.1aa3937ffca1ep-4 },
    { 0x1.12c9e667f3bcdp+0, 0x1.dcfdf42300cc7p-1, 0x1.2219483b68437p-4 },
    { 0x1.1349e667f3bcdp+0, 0x1.dc202b1a80e38p-1, 0x1.298b843513aa5p-4 },
    { 0x1.13c9e667f3bcdp+0, 0x1.db432ff11cf04p-1, 0x1.30fa4aa6bb02cp-4 },
    { 0x1.1449e667f3bcdp+0, 0x1.da670188b37edp-1, 0x1.38659ec59dc85p-4 },
    { 0x1.14c9e667f3bcdp+0, 0x1.d98b9ec534634p-1, 0x1.3fcd83c287153p-4 },
    { 0x1.1549e667f3bcdp+0, 0x1.d8b1068c9bf3ep-1, 0x1.4731fcc9d5dd3p-4 },
    { 0x1.15c9e667f3bcdp+0, 0x1.d7d737c6ee50dp-1, 0x1.4e930d038516fp-4 },
    { 0x1.1649e667f3bcdp+0, 0x1.d6fe315e32b88p-1, 0x1.55f0b79333d12p-4 },
    { 0x1.16c9e667f3bcdp+0, 0x1.d625f23e6ee98p-1, 0x1.5d4aff982d35fp-4 },
    { 0x1.1749e667f3bcdp+0, 0x1.d54e7955a2905p-1, 0x1.64a1e82d707c1p-4 },
    { 0x1.17c9e667f3bcdp+0, 0x1.d477c593c2c23p-1, 0x1.6bf57469b8c52p-4 },
    { 0x1.1849e667f3bcdp+0, 0x1.d3a1d5eab5846p-1, 0x1.7345a75f84ea5p-4 },
    { 0x1.18c9e667f3bcdp+0, 0x1.d2cca94e4d5f5p-1, 0x1.7a92841d1f37bp-4 },
    { 0x1.1949e667f3bcdp+0, 0x1.d1f83eb444fe0p-1, 0x1.81dc0daca514dp-4 },
    { 0x1.19c9e667f3bcdp+0, 0x1.d12495143ad9ap-1, 0x1.892247140e9d4p-4 },
    { 0x1.1a49e667f3bcdp+0, 0x1.d051ab67acf03p-1, 0x1.906533553626dp-4 },
    { 0x1.1ac9e667f3bcdp+0, 0x1.cf7f80a9f487ep-1, 0x1.97a4d56ddfb73p-4 },
    { 0x1.1b49e667f3bcdp+0, 0x1.ceae13d841fccp-1, 0x1.9ee13057c068dp-4 },
    { 0x1.1bc9e667f3bcdp+0, 0x1.cddd63f1989adp-1, 0x1.a61a470885becp-4 },
    { 0x1.1c49e667f3bcdp+0, 0x1.cd0d6ff6ca827p-1, 0x1.ad501c71dce85p-4 },
    { 0x1.1cc9e667f3bcdp+0, 0x1.cc3e36ea74988p-1, 0x1.b482b38179f43p-4 },
    { 0x1.1d49e667f3bcdp+0, 0x1.cb6fb7d0fa815p-1, 0x1.bbb20f211ef37p-4 },
    { 0x1.1dc9e667f3bcdp+0, 0x1.caa1f1b082a5dp-1, 0x1.c2de3236a30cbp-4 },
    { 0x1.1e49e667f3bcdp+0, 0x1.c9d4e390f2446p-1, 0x1.ca071fa3f97efp-4 },
    { 0x1.1ec9e667f3bcdp+0, 0x1.c9088c7be98b4p-1, 0x1.d12cda4738958p-4 },
    { 0x1.1f49e667f3bcdp+0, 0x1.c83ceb7cbfbe2p-1, 0x1.d84f64faa08bdp-4 },
    { 0x1.1fc9e667f3bcdp+0, 0x1.c771ffa07f658p-1, 0x1.df6ec294a2623p-4 },
    { 0x1.2049e667f3bcdp+0, 0x1.c6a7c7f5e2886p-1, 0x1.e68af5e7e6a35p-4 },
    { 0x1.20c9e667f3bcdp+0, 0x1.c5de438d4ef02p-1, 0x1.eda401c3541aap-4 },
    { 0x1.2149e667f3bcdp+0, 0x1.c5157178d2761p-1, 0x1.f4b9e8f2167c4p-4 },
    { 0x1.21c9e667f3bcdp+0, 0x1.c44d50cc1f5adp-1, 0x1.fbccae3ba4fdap-4 },
    { 0x1.2249e667f3bcdp+0, 0x1.c385e09c88a7bp-1, 0x1.016e2a31e4700p-3 },
    { 0x1.22c9e667f3bcdp+0, 0x1.c2bf2000fe992p-1, 0x1.04f46f1551f61p-3 },
    { 0x1.2349e667f3bcdp+0, 0x1.c1f90e120b131p-1, 0x1.087927265b706p-3 },
    { 0x1.23c9e667f3bcdp+0, 0x1.c133a9e9ce1e4p-1, 0x1.0bfc53c173e88p-3 },
    { 0x1.2449e667f3bcdp+0, 0x1.c06ef2a3fa6f0p-1, 0x1.0f7df641443b8p-3 },
    { 0x1.24c9e667f3bcdp+0, 0x1.bfaae75dd1f4fp-1, 0x1.12fe0ffeae3b9p-3 },
    { 0x1.2549e667f3bcdp+0, 0x1.bee7873622740p-1, 0x1.167ca250cfcb4p-3 },
    { 0x1.25c9e667f3bcdp+0, 0x1.be24d14d4225fp-1, 0x1.19f9ae8d05f18p-3 },
    { 0x1.2649e667f3bcdp+0, 0x1.bd62c4c50c650p-1, 0x1.1d753606efe7ap-3 },
    { 0x1.26c9e667f3bcdp+0, 0x1.bca160c0de5f0p-1, 0x1.20ef3a10721fcp-3 },
    { 0x1.2749e667f3bcdp+0, 0x1.bbe0a46593d10p-1, 0x1.2467bbf9b945ap-3 },
    { 0x1.27c9e667f3bcdp+0, 0x1.bb208ed983cbdp-1, 0x1.27debd113d386p-3 },
    { 0x1.2849e667f3bcdp+0, 0x1.ba611f447d809p-1, 0x1.2b543ea3c3fdbp-3 },
    { 0x1.28c9e667f3bcdp+0, 0x1.b9a254cfc5155p-1, 0x1.2ec841fc64af6p-3 },
    { 0x1.2949e667f3bcdp+0, 0x1.b8e42ea61082ap-1, 0x1.323ac8648a61dp-3 },
    { 0x1.29c9e667f3bcdp+0, 0x1.b826abf384786p-1, 0x1.35abd323f7046p-3 },
    { 0x1.2a49e667f3bcdp+0, 0x1.b769cbe5b14b3p-1, 0x1.391b6380c63c4p-3 },
    { 0x1.2ac9e667f3bcdp+0, 0x1.b6ad8dab8fe95p-1, 0x1.3c897abf70382p-3 },
    { 0x1.2b49e667f3bcdp+0, 0x1.b5f1f0757ed7ap-1, 0x1.3ff61a22cc7eep-3 },
    { 0x1.2bc9e667f3bcdp+0, 0x1.b536f3753f365p-1, 0x1.436142ec14b75p-3 },
    { 0x1.2c49e667f3bcdp+0, 0x1.b47c95ddf1ccfp-1, 0x1.46caf65ae76acp-3 },
    { 0x1.2cc9e667f3bcdp+0, 0x1.b3c2d6e4141e5p-1, 0x1.4a3335ad4ac15p-3 },
    { 0x1.2d49e667f3bcdp+0, 0x1.b309b5bd7d83ap-1, 0x1.4d9a021faf386p-3 },
    { 0x1.2dc9e667f3bcdp+0, 0x1.b25131a15c4f4p-1, 0x1.50ff5cecf2537p-3 },
    { 0x1.2e49e667f3bcdp+0, 0x1.b19949c832f66p-1, 0x1.5463474e61475p-3 },
    { 0x1.2ec9e667f3bcdp+0, 0x1.b0e1fd6bd5421p-1, 0x1.57c5c27bbb9fap-3 },
    { 0x1.2f49e667f3bcdp+0, 0x1.b02b4bc76587bp-1, 0x1.5b26cfab35de5p-3 },
    { 0x1.2fc9e667f3bcdp+0, 0x1.af75341751e7cp-1, 0x1.5e8670117c168p-3 },
    { 0x1.3049e667f3bcdp+0, 0x1.aebfb59951947p-1, 0x1.61e4a4e1b480ep-3 },
    { 0x1.30c9e667f3bcdp+0, 0x1.ae0acf8c621e4p-1, 0x1.65416f4d820b8p-3 },
    { 0x1.3149e667f3bcdp+0, 0x1.ad568130c4c81p-1, 0x1.689cd08506e3ap-3 },
    { 0x1.31c9e667f3bcdp+0, 0x1.aca2c9c7fbe19p-1, 0x1.6bf6c9b6e6fa8p-3 },
    { 0x1.3249e667f3bcdp+0, 0x1.abefa894c8287p-1, 0x1.6f4f5c104a84fp-3 },
    { 0x1.32c9e667f3bcdp+0, 0x1.ab3d1cdb26300p-1, 0x1.72a688bce0756p-3 },
    { 0x1.3349e667f3bcdp+0, 0x1.aa8b25e04bcf9p-1, 0x1.75fc50e6e0f13p-3 },
    { 0x1.33c9e667f3bcdp+0, 0x1.a9d9c2eaa596ep-1, 0x1.7950b5b70fc08p-3 },
    { 0x1.3449e667f3bcdp+0, 0x1.a928f341d4492p-1, 0x1.7ca3b854beb95p-3 },
    { 0x1.34c9e667f3bcdp+0, 0x1.a878b62eaa5e4p-1, 0x1.7ff559e5d0253p-3 },
    { 0x1.3549e667f3bcdp+0, 0x1.a7c90afb298a2p-1, 0x1.83459b8eb9223p-3 },
    { 0x1.35c9e667f3bcdp+0, 0x1.a719f0f2804a6p-1, 0x1.86947e7283ff1p-3 },
    { 0x1.3649e667f3bcdp+0, 0x1.a66b67610779ep-1, 0x1.89e203b2d2926p-3 },
    { 0x1.36c9e667f3bcdp+0, 0x1.a5bd6d943fea4p-1, 0x1.8d2e2c6fe08cap-3 },
    { 0x1.3749e667f3bcdp+0, 0x1.a51002dad0037p-1, 0x1.9078f9c885c60p-3 },
    { 0x1.37c9e667f3bcdp+0, 0x1.a463268481692p-1, 0x1.93c26cda38872p-3 },
    { 0x1.3849e667f3bcdp+0, 0x1.a3b6d7e23ea5ap-1, 0x1.970a86c10fcd3p-3 },
    { 0x1.38c9e667f3bcdp+0, 0x1.a30b164610db5p-1, 0x1.9a514897c5896p-3 },
    { 0x1.3949e667f3bcdp+0, 0x1.a25fe1031d7a7p-1, 0x1.9d96b377b8dbfp-3 },
    { 0x1.39c9e667f3bcdp+0, 0x1.a1b5376da3fddp-1, 0x1.a0dac878f04a6p-3 },
    { 0x1.3a49e667f3bcdp+0, 0x1.a10b18dafbac5p-1, 0x1.a41d88b21bf13p-3 },
    { 0x1.3ac9e667f3bcdp+0, 0x1.a06184a1915ffp-1, 0x1.a75ef53897b1ap-3 },
    { 0x1.3b49e667f3bcdp+0, 0x1.9fb87a18e5526p-1, 0x1.aa9f0f206d5a2p-3 },
    { 0x1.3bc9e667f3bcdp+0, 0x1.9f0ff89988ef2p-1, 0x1.adddd77c56cb5p-3 },
    { 0x1.3c49e667f3bcdp+0, 0x1.9e67ff7d1caa5p-1, 0x1.b11b4f5dc017fp-3 },
    { 0x1.3cc9e667f3bcdp+0, 0x1.9dc08e1e4ddd9p-1, 0x1.b45777d4c9a10p-3 },
    { 0x1.3d49e667f3bcdp+0, 0x1.9d19a3d8d4a94p-1, 0x1.b79251f04a2d4p-3 },
    { 0x1.3dc9e667f3bcdp+0, 0x1.9c73400971db7p-1, 0x1.bacbdebdd0fccp-3 },
    { 0x1.3e49e667f3bcdp+0, 0x1.9bcd620decdbap-1, 0x1.be041f49a7d82p-3 },
    { 0x1.3ec9e667f3bcdp+0, 0x1.9b280945119b8p-1, 0x1.c13b149ed51bap-3 },
    { 0x1.3f49e667f3bcdp+0, 0x1.9a83350eae8ccp-1, 0x1.c470bfc71dbe5p-3 },
    { 0x1.3fc9e667f3bcdp+0, 0x1.99dee4cb929bcp-1, 0x1.c7a521cb0754fp-3 },
    { 0x1.4049e667f3bcdp+0, 0x1.993b17dd8b2f0p-1, 0x1.cad83bb1da10dp-3 },
    { 0x1.40c9e667f3bcdp+0, 0x1.9897cda7622b8p-1, 0x1.ce0a0e81a2bb0p-3 },
    { 0x1.4149e667f3bcdp+0, 0x1.97f5058cdbfdap-1, 0x1.d13a9b3f34ab3p-3 },
    { 0x1.41c9e667f3bcdp+0, 0x1.9752bef2b5a72p-1, 0x1.d469e2ee2bbacp-3 },
    { 0x1.4249e667f3bcdp+0, 0x1.96b0f93ea2d12p-1, 0x1.d797e690ee340p-3 },
    { 0x1.42c9e667f3bcdp+0, 0x1.960fb3d74be39p-1, 0x1.dac4a728aebdep-3 },
    { 0x1.4349e667f3bcdp+0, 0x1.956eee244c202p-1, 0x1.ddf025b56e430p-3 },
    { 0x1.43c9e667f3bcdp+0, 0x1.94cea78e2fc2bp-1, 0x1.e11a6335fdd60p-3 },
    { 0x1.4449e667f3bcdp+0, 0x1.942edf7e72256p-1, 0x1.e44360a800914p-3 },
    { 0x1.44c9e667f3bcdp+0, 0x1.938f955f7be9dp-1, 0x1.e76b1f07ed73ap-3 },
    { 0x1.4549e667f3bcdp+0, 0x1.92f0c89ca125bp-1, 0x1.ea919f511138bp-3 },
    { 0x1.45c9e667f3bcdp+0, 0x1.925278a21f94ep-1, 0x1.edb6e27d902e8p-3 },
    { 0x1.4649e667f3bcdp+0, 0x1.91b4a4dd1cce9p-1, 0x1.f0dae98668067p-3 },
    { 0x1.46c9e667f3bcdp+0, 0x1.91174cbba47f9p-1, 0x1.f3fdb56371a3ap-3 },
    { 0x1.4749e667f3bcdp+0, 0x1.907a6faca6a83p-1, 0x1.f71f470b62e51p-3 },
    { 0x1.47c9e667f3bcdp+0, 0x1.8fde0d1ff5de9p-1, 0x1.fa3f9f73d06cap-3 },
    { 0x1.4849e667f3bcdp+0, 0x1.8f4224864594cp-1, 0x1.fd5ebf912f629p-3 },
    { 0x1.48c9e667f3bcdp+0, 0x1.8ea6b55128634p-1, 0x1.003e542b6b9abp-2 },
    { 0x1.4949e667f3bcdp+0, 0x1.8e0bbef30e572p-1, 0x1.01ccad5b81ab5p-2 },
    { 0x1.49c9e667f3bcdp+0, 0x1.8d7140df43446p-1, 0x1.035a6bd16a79fp-2 },
    { 0x1.4a49e667f3bcdp+0, 0x1.8cd73a89ed1bep-1, 0x1.04e790052a567p-2 },
    { 0x1.4ac9e667f3bcdp+0, 0x1.8c3dab680a45ap-1, 0x1.06741a6e3a22ep-2 },
    { 0x1.4b49e667f3bcdp+0, 0x1.8ba492ef6ffe5p-1, 0x1.08000b83882b7p-2 },
    { 0x1.4bc9e667f3bcdp+0, 0x1.8b0bf096c8b93p-1, 0x1.098b63bb78fc3p-2 },
    { 0x1.4c49e667f3bcdp+0, 0x1.8a73c3d592853p-1, 0x1.0b16238be835ap-2 },
    { 0x1.4cc9e667f3bcdp+0, 0x1.89dc0c241d762p-1, 0x1.0ca04b6a295f5p-2 },
    { 0x1.4d49e667f3bcdp+0, 0x1.8944c8fb8a114p-1, 0x1.0e29dbcb08b97p-2 },
    { 0x1.4dc9e667f3bcdp+0, 0x1.88adf9d5c7bdcp-1, 0x1.0fb2d522cc0c3p-2 },
    { 0x1.4e49e667f3bcdp+0, 0x1.88179e2d93389p-1, 0x1.113b37e53375fp-2 },
    { 0x1.4ec9e667f3bcdp+0, 0x1.8781b57e750bfp-1, 0x1.12c304857a37dp-2 },
    { 0x1.4f49e667f3bcdp+0, 0x1.86ec3f44c00a4p-1, 0x1.144a3b765780ep-2 },
    { 0x1.4fc9e667f3bcdp+0, 0x1.86573afd8fccbp-1, 0x1.15d0dd29ff375p-2 },
    { 0x1.5049e667f3bcdp+0, 0x1.85c2a826c734fp-1, 0x1.1756ea1222c0dp-2 },
    { 0x1.50c9e667f3bcdp+0, 0x1.852e863f0ef29p-1, 0x1.18dc629ff1c8fp-2 },
    { 0x1.5149e667f3bcdp+0, 0x1.849ad4c5d40bep-1, 0x1.1a6147441b065p-2 },
    { 0x1.51c9e667f3bcdp+0, 0x1.8407933b46698p-1, 0x1.1be5986eccfe0p-2 },
    { 0x1.5249e667f3bcdp+0, 0x1.8374c12057661p-1, 0x1.1d69568fb6c5ep-2 },
    { 0x1.52c9e667f3bcdp+0, 0x1.82e25df6b860ap-1, 0x1.1eec821608c55p-2 },
    { 0x1.5349e667f3bcdp+0, 0x1.82506940d9527p-1, 0x1.206f1b7075748p-2 },
    { 0x1.53c9e667f3bcdp+0, 0x1.81bee281e7681p-1, 0x1.21f1230d321a4p-2 },
    { 0x1.5449e667f3bcdp+0, 0x1.812dc93dcb9d5p-1, 0x1.23729959f788ap-2 },
    { 0x1.54c9e667f3bcdp+0, 0x1.809d1cf9295ccp-1, 0x1.24f37ec402d7fp-2 },
    { 0x1.5549e667f3bcdp+0, 0x1.800cdd395d222p-1, 0x1.2673d3b81620bp-2 },
    { 0x1.55c9e667f3bcdp+0, 0x1.7f7d09847b1f8p-1, 0x1.27f398a27933ap-2 },
    { 0x1.5649e667f3bcdp+0, 0x1.7eeda1614de62p-1, 0x1.2972cdeefa513p-2 },
    { 0x1.56c9e667f3bcdp+0, 0x1.7e5ea4575511dp-1, 0x1.2af17408eedeep-2 },
    { 0x1.5749e667f3bcdp+0, 0x1.7dd011eec3f74p-1, 0x1.2c6f8b5b341bep-2 },
    { 0x1.57c9e667f3bcdp+0, 0x1.7d41e9b08055cp-1, 0x1.2ded14502fd40p-2 },
    { 0x1.5849e667f3bcdp+0, 0x1.7cb42b26210b4p-1, 0x1.2f6a0f51d1116p-2 },
    { 0x1.58c9e667f3bcdp+0, 0x1.7c26d5d9eccbfp-1, 0x1.30e67cc990cd3p-2 },
    { 0x1.5949e667f3bcdp+0, 0x1.7b99e956d8dbcp-1, 0x1.32625d20729e8p-2 },
    { 0x1.59c9e667f3bcdp+0, 0x1.7b0d652887cc1p-1, 0x1.33ddb0bf05689p-2 },
    { 0x1.5a49e667f3bcdp+0, 0x1.7a8148db483aap-1, 0x1.3558780d64076p-2 },
    { 0x1.5ac9e667f3bcdp+0, 0x1.79f593fc13948p-1, 0x1.36d2b37335fadp-2 },
    { 0x1.5b49e667f3bcdp+0, 0x1.796a46188cdb6p-1, 0x1.384c6357b0115p-2 },
    { 0x1.5bc9e667f3bcdp+0, 0x1.78df5ebeff6d0p-1, 0x1.39c5882195107p-2 },
    { 0x1.5c49e667f3bcdp+0, 0x1.7854dd7e5dce5p-1, 0x1.3b3e2237365cep-2 },
    { 0x1.5cc9e667f3bcdp+0, 0x1.77cac1e640789p-1, 0x1.3cb631fe74a0fp-2 },
    { 0x1.5d49e667f3bcdp+0, 0x1.77410b86e4a91p-1, 0x1.3e2db7dcc071ep-2 },
    { 0x1.5dc9e667f3bcdp+0, 0x1.76b7b9f12b33fp-1, 0x1.3fa4b4371af3fp-2 },
    { 0x1.5e49e667f3bcdp+0, 0x1.762eccb697594p-1, 0x1.411b2772167dbp-2 },
    { 0x1.5ec9e667f3bcdp+0, 0x1.75a643694d9c8p-1, 0x1.429111f1d7399p-2 },
    { 0x1.5f49e667f3bcdp+0, 0x1.751e1d9c129edp-1, 0x1.4406741a13c6bp-2 },
    { 0x1.5fc9e667f3bcdp+0, 0x1.74965ae249fc0p-1, 0x1.457b4e4e15d88p-2 },
    { 0x1.6049e667f3bcdp+0, 0x1.740efacff5294p-1, 0x1.46efa0f0bad4ep-2 },
    { 0x1.60c9e667f3bcdp+0, 0x1.7387fcf9b2571p-1, 0x1.48636c647471cp-2 },
    { 0x1.6149e667f3bcdp+0, 0x1.730160f4bb556p-1, 0x1.49d6b10b49512p-2 },
    { 0x1.61c9e667f3bcdp+0, 0x1.727b2656e479dp-1, 0x1.4b496f46d59c2p-2 },
    { 0x1.6249e667f3bcdp+0, 0x1.71f54cb69b88bp-1, 0x1.4cbba7784b9d0p-2 },
    { 0x1.62c9e667f3bcdp+0, 0x1.716fd3aae6a04p-1, 0x1.4e2d5a0074583p-2 },
    { 0x1.6349e667f3bcdp+0, 0x1.70eabacb63263p-1, 0x1.4f9e873fb023cp-2 },
    { 0x1.63c9e667f3bcdp+0, 0x1.706601b044b78p-1, 0x1.510f2f95f73e8p-2 },
    { 0x1.6449e667f3bcdp+0, 0x1.6fe1a7f2541acp-1, 0x1.527f5362da657p-2 },
    { 0x1.64c9e667f3bcdp+0, 0x1.6f5dad2aee346p-1, 0x1.53eef3058368ap-2 },
    { 0x1.6549e667f3bcdp+0, 0x1.6eda10f402fd8p-1, 0x1.555e0edcb5be8p-2 },
    { 0x1.65c9e667f3bcdp+0, 0x1.6e56d2e8147ccp-1, 0x1.56cca746cf169p-2 },
    { 0x1.6649e667f3bcdp+0, 0x1.6dd3f2a235c15p-1, 0x1.583abca1c7eb2p-2 },
    { 0x1.66c9e667f3bcdp+0, 0x1.6d516fbe09e06p-1, 0x1.59a84f4b34117p-2 },
    { 0x1.6749e667f3bcdp+0, 0x1.6ccf49d7c2f4ap-1, 0x1.5b155fa04349ap-2 },
    { 0x1.67c9e667f3bcdp+0, 0x1.6c4d808c211f7p-1, 0x1.5c81edfdc1ccdp-2 },
    { 0x1.6849e667f3bcdp+0, 0x1.6bcc1378718d3p-1, 0x1.5dedfac018db1p-2 },
    { 0x1.68c9e667f3bcdp+0, 0x1.6b4b023a8d7a8p-1, 0x1.5f5986434f479p-2 },
    { 0x1.6949e667f3bcdp+0, 0x1.6aca4c70d93c8p-1, 0x1.60c490e30a047p-2 },
    { 0x1.69c9e667f3bcdp+0, 0x1.6a49f1ba434a9p-1, 0x1.622f1afa8cad4p-2 },
};

// Together with ln2Lo it carries ln 2 beyond double precision. The low part joins the sum last,
// where its rounding is small next to the result.
constexpr double ln2Hi = 0x1.62e42fefa0000p-1; // trailing zeros: e x ln2Hi is exact
// The remainder ln 2 - ln2Hi. Multiplied by e it stays tiny, so its rounding barely touches the
// log.
constexpr double ln2Lo = 0x1.cf79abc9e3b3ap-40;
// kd times this high part is exact, so the first subtraction in the exp reduction introduces no
// rounding of its own.
constexpr double ln2Over256Hi = 0x1.62e42fee00000p-9; // trailing zeros: k x ln2Over256Hi is exact
// The remainder of ln2/256 after the high part, taken off in a second subtraction as a small
// correction.
constexpr double ln2Over256Lo = 0x1.a39ef35793c76p-41;
// Multiplying by this counts steps of ln2/256 in x: for x = 1 the product is about 369.33.
constexpr double twoFiftySixOverLn2 = 0x1.71547652b82fep+8;
// Subtracting these bits from x's moves the binade edge from 1 down to sqrt (1/2). The top twelve
// bits of the difference are then the exponent e that puts z in [sqrt (1/2), sqrt (2)).
constexpr std::uint64_t logOffset = 0x3fe6a09e667f3bcd; // sqrt (1/2)

// fastExp sends everything past 708 to the cold path, which gives infinity only above this value.
// Between the two, the kernel works at half scale and the result is doubled.
constexpr double expOverflowAbove = 709.782712893383973096;   // ln (largest double)
// Between this and -708 the kernel works 2^1000 above scale, and the final multiply brings the
// result down into the subnormals.
constexpr double expUnderflowBelow = -745.133219101941108420; // ln (2^-1075): rounds to 0 below

// exp (x) for |x| < 746, with 2^exponentOffset taken out of the result's scale so that it stays
// a normal number (0 on the fast path).
inline double expKernel (double x, std::int64_t exponentOffset) noexcept
{
    // x = (256 e + j) ln2 / 256 + r with |r| <= ln2 / 512.
    // Adding and taking back 1.5 x 2^52 rounds to the nearest integer without a library call.
    constexpr double shift = 0x1.8p52;
    // kd is x times 256 / ln 2 rounded to a whole number: for x = 1, 369.33 becomes 369.
    const auto kd = (x * twoFiftySixOverLn2 + shift) - shift;
    // Exact, since kd holds a whole number. Its low eight bits pick the table entry and the rest
    // is the power of two: 369 = 1 x 256 + 113.
    const auto k = static_cast<std::int64_t> (kd);
    // r = x - kd x ln2 / 256, with the high product exact so only the small low-part product adds
    // rounding. For x = 1, r ≈ 0.000893, inside the ln2 / 512 ≈ 0.00135 bound.
    const auto r = (x - kd * ln2Over256Hi) - kd * ln2Over256Lo;
    // Adding (k >> 8) - exponentOffset to the exponent field multiplies the table's 2^(j / 256) by
    // that power of two without a multiply: for x = 1, 2^1 x 2^(113 / 256). The caller's offset
    // keeps the field inside the normal range.
    const auto scale =
        fromBits (bitsOf (exp2Table[k & 255]) + (static_cast<std::uint64_t> ((k >> 8) - exponentOffset) << 52));

    // exp (r) - 1; the next term, r^5 / 120, is below 4e-17 of the result.
    const auto r2 = r * r;
    // Written as scale + scale x (e^r - 1), so scale enters the sum unrounded. The polynomial's
    // error is then only relative to e^r - 1, which is at most about 0.00135.
    return scale + scale * (r + r2 * ((0.5 + r * (1.0 / 6.0)) + r2 * (1.0 / 24.0)));
}

// log (x) for a positive, normal, finite x given by its bits, whose power of two is exponentOffset
// less than the bits say.
inline double logKernel (std::uint64_t ix, std::int64_t exponentOffset) noexcept
{
    // x = 2^e z with z in [sqrt (1/2), sqrt (2)), z = c (1 + r) with |r| < 0.00098. z - c is exact,
    // so r carries one rounding relative to itself, and log (1) is exactly 0.
    const auto tmp = ix - logOffset;
    // The index is the top nine fraction bits of the difference, which grow with z across [sqrt
    // (1/2), sqrt (2)). For x = 10 the fraction is about 0.8358, and 0.8358 x 512 gives index 427.
    const auto& entry = logTable[(tmp >> 43) & 511];
    // The arithmetic shift keeps e's sign: x = 10 = 2^3 x 1.25 gives e = 3, and x = 0.5 borrows
    // from the exponent field to give e = -1.
    const auto e = static_cast<double> ((static_cast<std::int64_t> (tmp) >> 52) - exponentOffset);
    // Taking tmp's exponent bits off x's exponent field divides by 2^e exactly: 10 becomes z =
    // 1.25, and 0.5 becomes z = 1.
    const auto z = fromBits (ix - (tmp & 0xfff0000000000000));
    // The reduced remainder relative to the interval's c. It stays below 0.00098, so a short
    // series is enough.
    const auto r = (z - entry.c) * entry.invC;

    // log (1 + r) - r; the next term, r^6 / 6, is below 2e-19.
    const auto r2 = r * r;
    // q is the series of (log (1 + r) - r) / r^2 up to its r^3 term, in Horner-like pairs.
    const auto q = (-0.5 + r * (1.0 / 3.0)) + r2 * (-0.25 + r * 0.2);
    // The large terms (e ln2Hi, which is exact, plus logC and r) are summed first, and the small
    // r^2 q and e ln2Lo join last. For x = 1, e = 0, logC = 0 and r = 0 give exactly 0.
    return (e * ln2Hi + entry.logC + r) + (r2 * q + e * ln2Lo);
}

// |x| > 708 and NaN: results near or past the ends of the double range.
[[gnu::cold, gnu::noinline]] inline double expOutsideFastRange (double x) noexcept
{
    // Only NaN fails x == x. x + x passes it on as a quiet NaN.
    if (x != x)
        return x + x;
    // Also the branch for +infinity.
    if (x > expOverflowAbove)
        return std::numeric_limits<double>::infinity();
    // Also the branch for -infinity: any result below the rounding threshold becomes +0.
    if (x < expUnderflowBelow)
        return 0.0;
    // Scaled by 2^-1 or 2^1000 to stay normal, then scaled back: a result past the largest double
    // becomes infinity, a subnormal one is rounded once more, to the subnormal grid.
    if (x > 0.0)
        return expKernel (x, 1) * 2.0;
    // For x = -740, the kernel returns e^-740 x 2^1000, a normal number. The multiply then rounds
    // it once onto the subnormal grid.
    return expKernel (x, -1000) * 0x1p-1000;
}

// Zero, subnormals, negatives, infinity and NaN.
[[gnu::cold, gnu::noinline]] inline double logOutsideFastRange (double x) noexcept
{
    if (x != x)
        return x + x;
    // -0 compares equal to 0 and skips this branch. Every other negative number has no real
    // logarithm.
    if (x < 0.0)
        return std::numeric_limits<double>::quiet_NaN();
    // Both +0 and -0 give minus infinity.
    if (x == 0.0)
        return -std::numeric_limits<double>::infinity();
    // After the earlier branches only +infinity is left above the largest double, and its log is
    // itself.
    if (x > std::numeric_limits<double>::max())
        return x;
    // A subnormal times 2^54 is normal, and exactly so.
    return logKernel (bitsOf (x * 0x1p54), 54);
}

// tanh (x) = x + x^3 P (x^2) / Q (x^2) below 0.625: a rational minimax form of degree (2, 3) in x^2.
constexpr double tanhRationalBelow = 0.625;
// Numerator of the rational form in s = x^2, evaluated as (P0 s + P1) s + P2. All three are
// negative.
constexpr double tanhP0 = -9.64399179425052238628e-1, tanhP1 = -9.92877231001918586564e1,
                 tanhP2 = -1.61468768441708447952e3;
// Denominator: the cubic ((s + Q0) s + Q1) s + Q2 with an implicit leading 1. All three are
// positive, so it never reaches zero for s >= 0.
constexpr double tanhQ0 = 1.12811678491632931402e2, tanhQ1 = 2.23548839060100448583e3,
                 tanhQ2 = 4.84406305325125486048e3;
// Past this tanh rounds to +-1 (1 - 2 e^-44 is within half a unit of 1); it keeps exp on its fast path.
constexpr double tanhSaturatesAbove = 22.0;
} // namespace fastmath

// Written as !(|x| <= 708) so that NaN, which fails every comparison, also takes the cold path.
// e^708 is below the largest double and e^-708 is still normal, so the kernel needs no offset on
// this path.
inline double fastExp (double x) noexcept
{
    // Keeps the result normal.
    if (!(std::abs (x) <= 708.0))
        return fastmath::expOutsideFastRange (x);
    return fastmath::expKernel (x, 0);
}

inline double fastLog (double x) noexcept
{
    // Bit patterns of the smallest positive normal number and of +infinity.
    constexpr std::uint64_t smallestNormal = 0x0010000000000000, infinity = 0x7ff0000000000000;
    // Read as unsigned, so the sign bit puts every negative x above every positive one.
    const auto ix = fastmath::bitsOf (x);

    // One unsigned comparison. Zero and subnormals wrap around to huge values, negatives carry the
    // sign bit, and infinity and NaN sit at or above infinity's bits. These, and only these, fall
    // outside [smallestNormal, infinity).
    if (ix - smallestNormal >= infinity - smallestNormal)
        return fastmath::logOutsideFastRange (x);
    return fastmath::logKernel (ix, 0);
}

// Splits at |x| = 0.625: a rational form near zero, where 1 - 2 / (e^2z + 1) would cancel, and exp
// beyond.
inline double fastTanh (double x) noexcept
{
    using namespace fastmath;

    const double z = std::abs (x);
    // NaN fails this test and goes to the exponential form.
    if (z < tanhRationalBelow)
    {
        // For x = 0.3, s = 0.09. With P negative and Q positive, the correction x s P / Q is
        // negative, pulling the result below x, as tanh does.
        const double s = x * x;
        const double p = (tanhP0 * s + tanhP1) * s + tanhP2;
        const double q = ((s + tanhQ0) * s + tanhQ1) * s + tanhQ2;
        // The sign is x's in any case; copying it keeps tanh (-0) at -0.
        return std::copysign (x + x * s * (p / q), x);
    }
    // 1 - 2 / (e^2z + 1): the subtraction loses nothing where tanh is at least 0.55. NaN passes.
    const double e = fastExp (2.0 * std::min (z, tanhSaturatesAbove));
    // For x = 1: e = e^2 ≈ 7.389 and 1 - 2 / 8.389 ≈ 0.76159. The clamp at 22 keeps exp's argument
    // at most 44.
    return std::copysign (1.0 - 2.0 / (e + 1.0), x);
}

// Two-lane exp: expKernel with offset 0 written for both lanes. Lanes outside the fast range are
// recomputed on the scalar cold path afterwards.
inline Lanes fastExp (Lanes x) noexcept
{
    using namespace fastmath;
    using lanes::splat;

    // Mask of |x| <= 708. NaN lanes compare false and join the cold path, as in the scalar form.
    const LaneBits fast = lanes::abs (x) <= splat (708.0);
    // Out-of-range lanes compute with 0, which keeps their shifted sum and table index in range.
    // Their results are replaced below.
    const Lanes xs = fast ? x : splat (0.0);

    // The rounding trick of the scalar form; k is also the integer in the shifted sum's low bits.
    constexpr double shift = 0x1.8p52;
    // Every value 1.5 x 2^52 + k in reach here has the same exponent, so the low mantissa bits of
    // shifted encode k.
    const Lanes shifted = xs * splat (twoFiftySixOverLn2) + splat (shift);
    const Lanes kd = shifted - splat (shift);
    // Both patterns share sign and exponent, so their integer difference is exactly k, including
    // negative values.
    const LaneBits k = lanes::bitsOf (shifted) - lanes::bitsOf (splat (shift));
    const Lanes r = (xs - kd * splat (ln2Over256Hi)) - kd * splat (ln2Over256Lo);
    // Two scalar table reads, one per lane, each at k & 255 as in expKernel.
    const LaneWords table{ bitsOf (exp2Table[k[0] & 255]), bitsOf (exp2Table[k[1] & 255]) };
    // Only the low bits of k >> 8 survive the shift into the exponent, so a logical shift (all
    // SSE2 has for 64-bit lanes) does.
    const Lanes scale = lanes::fromWords (table + (((LaneWords) k >> 8) << 52));

    const Lanes r2 = r * r;
    // Same polynomial and order of operations as expKernel, so each lane rounds as the scalar form
    // does.
    Lanes y = scale + scale * (r + r2 * ((splat (0.5) + r * splat (1.0 / 6.0)) + r2 * splat (1.0 / 24.0)));

    // Lanes outside the fast range are redone one at a time by the scalar cold function. This is
    // the only place the two forms branch apart.
    if (!lanes::all (fast))
        for (int i = 0; i < 2; ++i)
            if (!fast[i])
                y[i] = expOutsideFastRange (x[i]);
    return y;
}

// Two-lane log: logKernel with offset 0 written for both lanes. Zero, subnormal, negative,
// infinite and NaN lanes are patched afterwards.
inline Lanes fastLog (Lanes x) noexcept
{
    using namespace fastmath;
    using lanes::splat;

    // Positive, normal and finite: the fast range of the scalar form.
    const LaneBits fast = (x >= splat (0x1p-1022)) & (x <= splat (0x1.fffffffffffffp+1023));
    // Lanes outside the range compute with 1.0, whose bits give finite intermediate values, and
    // are overwritten below.
    const LaneWords ix = lanes::wordsOf (fast ? x : splat (1.0));

    // The same bit difference as logKernel, taken in both lanes at once.
    const LaneWords tmp = ix - logOffset;
    // Table indices as in logKernel: the top nine fraction bits of each lane's difference.
    const LogEntry& e0 = logTable[(tmp[0] >> 43) & 511];
    const LogEntry& e1 = logTable[(tmp[1] >> 43) & 511];
    // The exponent, |e| < 1100: offset by 2048 so a logical shift finds it, then converted exactly
    // through the same shifted sum as in fastExp.
    constexpr double shift = 0x1.8p52;
    // Flipping the top bit adds 2048, modulo 4096, to the signed twelve-bit exponent field, so a
    // logical shift reads e + 2048, which is never negative: e = -3 reads 2045.
    const LaneWords offsetE = (tmp ^ 0x8000000000000000) >> 52;
    // Adding that integer to the bits of 1.5 x 2^52 builds the double 1.5 x 2^52 + e + 2048.
    // Subtracting shift + 2048 then leaves e exactly, with no integer-to-double conversion.
    const Lanes e = lanes::fromWords (lanes::wordsOf (splat (shift)) + offsetE) - splat (shift + 2048.0);
    // As in logKernel: the exponent bits of tmp come off x's exponent field, leaving z.
    const Lanes z = lanes::fromWords (ix - (tmp & 0xfff0000000000000));
    // Each lane's remainder is taken against its own table entry.
    const Lanes r = (z - Lanes{ e0.c, e1.c }) * Lanes{ e0.invC, e1.invC };

    const Lanes r2 = r * r;
    const Lanes q = (splat (-0.5) + r * splat (1.0 / 3.0)) + r2 * (splat (-0.25) + r * splat (0.2));
    // Polynomial and summation order are copied from logKernel, so a fast lane gives the scalar
    // result.
    Lanes y = (e * splat (ln2Hi) + Lanes{ e0.logC, e1.logC } + r) + (r2 * q + e * splat (ln2Lo));

    // Lanes that failed the range test are recomputed one at a time by the scalar cold function.
    if (!lanes::all (fast))
        for (int i = 0; i < 2; ++i)
            if (!fast[i])
                y[i] = logOutsideFastRange (x[i]);
    return y;
}

// Two-lane tanh: both regimes are evaluated in every lane, then each lane takes the one the scalar
// test would pick.
inline Lanes fastTanh (Lanes x) noexcept
{
    using namespace fastmath;
    using lanes::splat;

    // Both forms in both lanes, then the scalar form's choice; the rational one is finite for any
    // finite x, the exponential one is kept on exp's fast path.
    const Lanes z = lanes::abs (x);
    // The rational-form mask, the same test as in the scalar form.
    const LaneBits rational = z < splat (tanhRationalBelow);
    const Lanes s = x * x;
    const Lanes p = (splat (tanhP0) * s + splat (tanhP1)) * s + splat (tanhP2);
    const Lanes q = ((s + splat (tanhQ0)) * s + splat (tanhQ1)) * s + splat (tanhQ2);
    // Computed in every lane. For lanes at or beyond 0.625 the value is finite and then discarded.
    const Lanes near = lanes::copysign (x + x * s * (p / q), x);

    // Clamping z into [0.625, 22] keeps every lane's exp argument within [1.25, 44], on the fast
    // path, whichever form the lane ends up using.
    const Lanes e = fastExp (splat (2.0) * lanes::clamp (z, splat (tanhRationalBelow), splat (tanhSaturatesAbove)));
    const Lanes far = lanes::copysign (splat (1.0) - splat (2.0) / (e + splat (1.0)), x);
    // Per-lane choice between the two forms, matching the scalar branch.
    return rational ? near : far;
}
} // namespace zav::orvane
