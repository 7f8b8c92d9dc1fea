#include "editor/PluginEditorHelp.h"

// The manual's text. Every control paragraph opens with "Name (range, default value)"; the editor
// tests read those lines back and compare them with the parameter layout, so keep that form when
// editing, and keep lines within about 70 characters for the monospaced text area.

namespace
{
const char* const riderText = R"(RIDER
Adaptive Rider -- automatic level control

WHAT IT DOES
------------
The rider is the first thing the signal meets in the dynamics stage.
Like an engineer with a hand on the fader, it keeps nudging the level
toward a target, slowly and within a small range, so that the
compressor behind it always sees material at a similar level.

The gain it applies is shown in the RIDE tile and on the Rider page.
It never moves more than the Range setting in either direction.

WHY WE BUILT IT THIS WAY
------------------------
A compressor reacts to what it is given. When a quiet verse and a
loud chorus reach it at very different levels, one setting cannot
suit both. Riding the level first lets the compressor work on tone
and density instead of on level changes.

With Adaptive on, the rider listens ahead through the plug-in's
lookahead, takes the crest factor of the material into account and
chooses between a fast and a slow release: percussive material leans
on the fast release, steady material on the slow one. With Adaptive
off it still rides, with a plain follower set by Speed alone.

ON-SCREEN CONTROLS
------------------
Adaptive (on/off, default On)
  What: Switches between the program-dependent rider and the plain
        fixed-rate follower.
  Why:  The adaptive rider follows music naturally; the plain one is
        predictable for spoken word or test signals.
  Start here: leave it On. Switching it on returns Target, Weight
        and Range to Managed (cyan).

Target (-30 to -6 dB, default -18 dB)
  What: The level the rider steers the detected signal toward.
  Why:  Set it near the average level of your mix so the rider only
        has to make small corrections.
  Start here: -18 dB for a mix; clicking the box marks it Selected
        (magenta) until Adaptive is switched on again.

Speed (0 to 100 %, default 50 %)
  What: How quickly the rider follows level changes. Higher is
        faster: it scales the rider's attack and release times.
  Why:  Slow riding is inaudible; fast riding tames sudden jumps.
  Start here: 50 %.

Weight (-30 to -1 dB, default -16 dB)
  What: How much of the distance to the target the rider corrects.
        -30 dB corrects the most (62 %), -1 dB the least (10 %).
  Why:  A light weight keeps more of the performance's dynamics.
  Start here: -16 dB, which corrects a little over half.

Range (0.5 to 3 dB, default 1.5 dB)
  What: The largest gain change the rider may apply, up or down.
  Why:  A mastering rider should polish, not rewrite, the dynamics.
  Start here: 1.5 dB.

The In / Out / Peak indicators on the Rider page -- the RIDE, OUT and
PK GR tiles -- show the rider's gain, the output level and the peak
gain reduction of compressor and limiter, so you can see at a glance
whether the rider or the compressor is doing the work.

FIXED INTERNAL PARAMETERS
-------------------------
These times shape the adaptive rider. They are not on screen, but the
session report lists them and your host can automate them.

Rider Attack (20 to 300 ms, default 80 ms)
  How fast the rider brings the gain down when the level rises.

Rider Release Delay (0 to 500 ms, default 120 ms)
  How long the gain is held after it came down before it may rise.

Rider Release Fast (50 to 500 ms, default 180 ms)
  The release used for percussive material.

Rider Average (50 to 1500 ms, default 350 ms)
  Longer averaging steadies the rider and lengthens its release.

Rider Release Slow (200 to 3000 ms, default 1200 ms)
  The release used for steady material.
)";

const char* const preText = R"(PRE
Preamp -- analog-style drive and saturation

WHAT IT DOES
------------
The preamp drives the signal into a smooth saturator that adds a
little even-harmonic warmth, removes the DC offset that warmth
creates, and softly limits anything far above full scale. The
saturated signal is trimmed and blended with the clean input.

WHY WE BUILT IT THIS WAY
------------------------
A mastering preamp should add density and glue, not obvious
distortion. The saturator stays gentle at normal levels and only
bites when pushed. Switching the module and moving Mix are ramped
(about 30 ms), so nothing clicks while you adjust it.

ON-SCREEN CONTROLS
------------------
Preamp (on/off, default Off)
  What: Turns the whole preamp module on or off.
  Why:  Compare the colour with and without it at the same level.
  Start here: On, with small Sens values.

Sens / Drive (-18 to 18 dB, default 0 dB)
  What: The level driven into the saturator.
  Why:  More drive means more harmonics and more density.
  Start here: 0 dB, then raise it until you hear it, and back off.

Fine / Output (-18 to 6 dB, default 0 dB)
  What: Trims the saturated signal after the preamp.
  Why:  Match the level so you judge colour, not loudness.
  Start here: lower it by about as much as you raised Sens.

Mix (0 to 100 %, default 0 %)
  What: Blends the saturated signal with the clean input.
  Why:  Parallel saturation keeps the transients of the dry signal.
  Start here: the default of 0 % passes only the clean signal, so
        raise Mix to hear the preamp at all; 30 to 50 % is subtle.

ROUTING
-------
The Pre/Post-Comp switch on this page places the preamp before the
compressor (Pre, the default) or after it (Post). Before, saturation
shapes what the compressor reacts to; after, the compressor's output
is coloured and the saturator can catch its peaks. See ROUTING.
)";

const char* const eqText = R"(EQ
Four-band tone shaping with HPF and Drive

WHAT IT DOES
------------
A high-pass filter, a low shelf, a midrange presence bell and a high
shelf, with an optional drive stage between the bell and the high
shelf. Boosts are partly compensated in level so that louder does not
simply sound better. The EQ fades in and out (about 25 ms) when it is
switched.

The first sub-page holds the gains, the second the frequencies and
the Q; step between them with the arrows in the page header. The
curve in the display follows every change.

WHY WE BUILT IT THIS WAY
------------------------
Mastering EQ moves are broad and small. Four musical bands cover the
usual jobs: clean up the sub-lows, set the weight of the bottom,
bring vocals forward, add or tame air. Fewer bands mean fewer
decisions and less temptation to over-process.

ON-SCREEN CONTROLS
------------------
EQ (on/off, default Off)
  What: Turns the whole EQ module on or off.
  Why:  Compare quickly with and without your tone changes.

HPF (0 to 300 Hz, default 0 Hz)
  What: High-pass filter before the bands. 0 Hz = off; settings
        below 20 Hz also leave it off.
  Why:  Removes rumble and inaudible sub energy that eats headroom.
  Start here: 20 to 30 Hz for most material.

Low Gain (-15 to 15 dB, default 0 dB)
  What: Boosts or cuts the low shelf (LF).
  Why:  Sets the weight of bass and kick.
  Start here: moves of 1 dB or less.

Low Freq (40 to 700 Hz, default 300 Hz)
  What: The corner frequency of the low shelf (LF Hz).

Mid Gain (-15 to 15 dB, default 0 dB)
  What: Boosts or cuts the presence bell (Pres).
  Why:  Brings vocals and lead instruments forward or back.

Mid Freq (500 to 7000 Hz, default 4000 Hz)
  What: The centre frequency of the presence bell (Prs Hz).

Mid Q (0.3 to 4, default 1.2)
  What: The width of the presence bell (Q). Higher is narrower.
  Why:  Wide bells for tone, narrow ones for a single resonance.

High Gain (-15 to 15 dB, default 0 dB)
  What: Boosts or cuts the high shelf (Treb).
  Why:  Adds air or softens harshness.

High Freq (3200 to 15000 Hz, default 10000 Hz)
  What: The corner frequency of the high shelf (Trb Hz).

Drive (0 to 12 dB, default 0 dB)
  What: Harmonic saturation inside the EQ stage (Drv).
  Why:  Adds a little density together with the tone change.
  Start here: 0 dB; try 2 to 4 dB for colour.

ROUTING
-------
As with the preamp, the Pre/Post-Comp switch on this page places the
EQ before the compressor (Pre, the default) or after it (Post). Before,
your EQ changes what the compressor reacts to; after, the EQ shapes
the compressed result without changing the compression. See ROUTING.
)";

const char* const compText = R"(CMP - VARI
Radi-Dizodi Compressor + Expander

WHAT IT DOES
------------
A stereo-linked compressor with four circuit architectures. Clean is
a plain, transparent compressor. The Radi-Dizodi architectures (I, II
and III) add slowly moving memory: threshold, knee, ratio, attack and
release shift with the material, and tube and transformer colouring
follow the gain reduction. The page has three sub-pages: main,
release and detector, and character.

WHY WE BUILT IT THIS WAY
------------------------
Hardware compressors of the variable-mu kind sound alive because they
never react the same way twice. The Radi-Dizodi memory recreates that
movement in a controlled way: Motion sets how much the behaviour
moves, Tube DNA and Iron set how much colour comes with it. Clean is
there for when you want none of it.

ON-SCREEN CONTROLS
------------------
Threshold (-40 to 0 dB, default -18 dB)
  What: The level above which gain reduction starts (Thr).
  Start here: lower it until the GR reading shows 1 to 3 dB.

Ratio (1 to 20 :1, default 2 :1)
  What: How strongly the signal is reduced above the threshold (Rat).
  Start here: 2:1 for mastering; above 4:1 it becomes obvious.

Attack (0.1 to 100 ms, default 8 ms)
  What: How fast the compressor reacts (Atk).
  Why:  Slower attacks let transients through for more punch.

Knee (0 to 24 dB, default 6 dB)
  What: Softens the onset of compression around the threshold (Kne).

Release Delay (0 to 50 ms, default 0.4 ms)
  What: Holds the gain reduction briefly before release begins (Dly).

Release Fast (5 to 500 ms, default 10 ms)
  What: The fast stage of the release, right after a peak (Fast).

Release Average (10 to 500 ms, default 50 ms)
  What: The middle stage of the release (Avg); it also sets the
        detector's averaging window.

Release Slow (50 to 2000 ms, default 250 ms)
  What: The slow stage of the release on sustained material (Slow).
  Why:  The three stages together give a program-dependent release
        that recovers quickly after hits and calmly on long notes.

Parallel Mix (0 to 100 %, default 100 %)
  What: Blends the compressed signal with the dry one (Mix). The
        compressed share never drops below 92 % in Clean and 88 %
        in the Radi-Dizodi modes, so the blend stays subtle.
  Why:  A touch of dry signal keeps the transients.

Mode (Clean / Radi-Dizodi I / II / III, default Radi-Dizodi I)
  What: The circuit architecture. The page key shows the short name.
        Motion, Tube DNA, THD Mix and Iron act in the Radi-Dizodi
        modes only.
  Start here: Radi-Dizodi I; Clean for transparent control.

Motion (0 to 100 %, default 62 %)
  What: How much the Radi-Dizodi memory moves the compressor's
        behaviour with the material. No effect in Clean.

Tube DNA (0 to 100 %, default 34 %)
  What: The amount of tube-style harmonic colouring (Tube).

THD Mix (0 to 100 %, default 100 %)
  What: Blends the tube colouring's harmonics in (THD).

Iron (0 to 100 %, default 22 %)
  What: The amount of transformer-style colouring.

Expander (on/off, default Off)
  What: Replaces compression with downward expansion below the
        threshold: quiet passages get quieter.
  Why:  Cleans up noise and bleed between phrases.

SC HPF (20 to 250 Hz, default 100 Hz)
  What: High-passes the detector only, never the audio.
  Why:  Keeps the bass from pumping the whole mix.
  Start here: 100 Hz.

LIVE VISUALIZATION
------------------
On the main sub-page the display has two views; the WAVE/CURVE switch
flips between them and your choice stays while the window is open.
WAVE is a scrolling scope of the input level with the compressor's
gain reduction drawn against it. CURVE is the detector's transfer
curve with the current operating point and a short history of the
gain reduction. The release sub-page shows the release curve made of
the Delay, Fast, Average and Slow stages.

FIXED INTERNAL PARAMETERS
-------------------------
These are not on screen but appear in the session report and can be
automated by your host.

Comp Auto Makeup (on/off, default On)
  Gives back a small part of the compressor's own reduction (at
  most 3 dB), so comparisons stay roughly level-matched.

Dynamics Auto Makeup (on/off, default On)
  The make-up of the whole dynamics stage: 16 % of the compressor's
  reduction and 8 % of any rider cut, at most 3 dB.

Tone (Tone A / Tone B / Tone C, default Tone B)
  The balance of feed-forward and feedback detection in the Clean
  mode only: Tone A is the firmest, Tone C the smoothest. The
  Radi-Dizodi architectures ignore it.
)";

const char* const phaseGuardText = R"(PHASE GUARD 2
Mono-safety layer

WHAT IT DOES
------------
Phase Guard 2 watches the balance between the Mid (what both channels
share) and the Side (what differs). While the Mid clearly outweighs
the Side, it does nothing at all. When Side energy starts to dominate
-- the situation in which a mono speaker would cancel part of your
mix -- it lets the Side rise only to a fraction of the Mid level, and
the fraction shrinks as the risk grows. A signal that is almost pure
Side has its Side removed.

It works after the compressor's colouring and before the limiter.

WHY WE BUILT IT THIS WAY
------------------------
Phones, club systems and smart speakers still play in mono. A
width trick that sounds great on headphones can vanish there. Phase
Guard 2 does not narrow a healthy stereo image; it only engages when
phase cancellation is a real risk, and it moves smoothly (it fades in
over about 160 ms and out over about 260 ms) so you hear no switching.

The status line shows "LOW CORRELATION" when the correlation meter
drops below 0.2, and "M/S ACTIVE" when M/S detection runs with Phase
Guard 2 off; click the line to come back to this chapter.

ON-SCREEN CONTROLS
------------------
Phase Guard 2 (on/off, default On)
  What: Switches the mono-safety layer on or off.
  Why:  Keep it on unless you deliberately want out-of-phase effects.
  Start here: On. Check the Corr reading on the Meter page.
)";

const char* const limiterText = R"(LIMITER
Advanced Physics Limiter -- multi-stage brick-wall limiting

WHAT IT DOES
------------
Three limiter stages in a row, each with a threshold a little closer
to the ceiling, catch the peaks in steps: the first one gently, with
the lookahead in view, the last one fast and exactly at the ceiling.
Each stage moves its gain like a damped spring, which gives smooth
gain curves without overshoot. An automatic make-up restores part of
the level taken, and a hard ceiling at the very end, always active,
makes sure nothing passes above it.

WHY WE BUILT IT THIS WAY
------------------------
One limiter working hard is audible; three working lightly are not.
Spreading the work over stages keeps the sound open while the ceiling
stays exact. The stages link left and right adaptively: fully linked
on centred material so the image does not shift, more independent on
wide material. Low-end heavy material is detected a little lower so
the bass does not make the whole mix duck.

ON-SCREEN CONTROLS
------------------
Input (-24 to 24 dB, default 0 dB)
  What: Drives the signal into the limiter (In). The drive stops
        growing beyond 12 dB either way.
  Why:  More drive means a louder master and more limiting.
  Start here: 0 dB, then raise it while watching the GR bars.

GR Lnk (0 to 100 %, default 0 %)
  What: Adds the compressor's current gain reduction to the Input
        drive, as program-dependent make-up. 0 % = off.

Ceiling (-6 to 0 dB, default -0.95 dB)
  What: The highest output peak the limiter stages allow (Ceil).
  Start here: -1 dB for streaming.

Hard Ceiling (-3 to 0 dB, default -0.1 dB)
  What: The final brick-wall limit, shown as "HardCl". It is always
        active and follows Ceiling when Ceiling is stricter. It works
        between -3 dB and -0.02 dB: below a -3 dB Ceiling only the
        limiter stages hold the lower level.

Attack (1 to 50 ms, default 12 ms)
  What: How quickly the first stage reacts (Atk).

Release (10 to 1000 ms, default 120 ms)
  What: How quickly the gain recovers after a peak (Rel). Heavy
        limiting lengthens it automatically.

Knee (0 to 24 dB, default 4 dB)
  What: Softens the onset of limiting (Kne).

Lookahead (0 to 20 ms, default 2 ms)
  What: How far ahead the first stage sees (Look).
  Why:  More lookahead is more transparent on transients; it adds
        latency, which your host compensates automatically.

True Peak (on/off, default On)
  What: The hard ceiling also estimates the peaks between samples.
  Why:  Streaming codecs can clip on inter-sample peaks even when
        the sample peaks look safe.

FIXED INTERNAL PARAMETERS
-------------------------
Not on screen; listed in the session report and automatable.

Stage1 Offset (0 to 12 dB, default 4 dB)
  The first stage's threshold below the ceiling.

Stage2 Offset (0 to 8 dB, default 2 dB)
  The second stage's threshold below the ceiling.

Stage2 Attack (0.1 to 20 ms, default 4 ms)
Stage3 Attack (0.05 to 5 ms, default 0.35 ms)
  The attack of the second and third stages.

Release Adapt (on/off, default On)
Release Adapt Range (1 to 30 dB, default 12 dB)
Release Adapt Max (1 to 5 x, default 2.5 x)
  Deeper limiting lengthens the release, up to the Max multiple at
  the Range of gain reduction.

Link Adaptive (on/off, default On)
Link Time (1 to 100 ms, default 15 ms)
  The adaptive left/right link and how fast it follows.

Auto Makeup (on/off, default On)
Auto Makeup Amt (0 to 1, default 0.6)
Auto Makeup Time (10 to 2000 ms, default 300 ms)
Auto Makeup Duck (0.5 to 50 ms, default 3 ms)
Auto Makeup Max (0 to 12 dB, default 6 dB)
  The share of the gain reduction given back, how fast it follows,
  how fast it ducks, and its limit.

Freq Weighted (on/off, default On)
Detector Low (40 to 400 Hz, default 150 Hz)
Detector Low Sens (0 to 1, default 0.5)
Detector Weight Time (5 to 200 ms, default 50 ms)
Detector Hold (0 to 20 ms, default 1 ms)
  Low-end heavy material is detected up to (1 - Sens) lower; the
  hold keeps a detected peak for a moment.

Auto Makeup Severity Range (1 to 30 dB, default 15 dB)
Auto Makeup Derate (0 to 1, default 0.7)
  Heavy limiting gives back less make-up: at the Severity Range of
  gain reduction the make-up is reduced by the Derate share.
)";

const char* const meterText = R"(METER
Metering and session reporting

WHAT IT DOES
------------
The Meter page shows five cells with LED ladders: In, Out L, Out R,
GR and Corr. The level ladders span -40 to 0 dB, the GR ladder 0 to
24 dB of gain reduction, and the Corr ladder -1 to +1. In LUFS mode
the same five cells show the output's loudness. The REPORT button
writes a plain-text session report.

WHY WE BUILT IT THIS WAY
------------------------
Mastering decisions need a few honest numbers, not a wall of meters.
The report exists because notes get lost: it records the host, the
current readings and every parameter grouped by module, so a session
can be documented or rebuilt later.

ON-SCREEN CONTROLS
------------------
Peak / RMS / VU (default Peak)
  What: The ballistics of the In and Out cells. Peak shows the raw
        readings; RMS and VU smooth them, VU the slowest.

LUFS
  What: The output's loudness (EBU R128): momentary, short-term,
        integrated, loudness range (LRA) and the true-peak maximum.
        Integrated and LRA stay blank until there is gated audio.
  Reset: Click LUFS again while it is lit, or start the host's
        transport. Switching modes loses nothing.

REPORT
  What: Saves "Orvane-report.txt" (you choose where) with the host,
        the meter readings and all parameters.

Correlation
  What: +1 is mono-compatible, 0 is unrelated channels, -1 is out
        of phase. Below 0.2 the status line warns of mono risk.

GR
  What: The total gain reduction of compressor and limiter together.
        Above 6 dB the status line suggests reviewing the threshold.
)";

const char* const routingText = R"(ROUTING
Pre/Post-Comp buttons on the Pre and EQ pages

WHAT IT DOES
------------
The preamp and the EQ can each run before the compressor (Pre) or
after it (Post). The rest of the chain is fixed: the rider and
compressor, the tube colouring, Phase Guard 2 and the limiter.

WHY WE BUILT IT THIS WAY
------------------------
The order of colour and compression changes the sound. EQ before the
compressor makes the compressor react to your tone changes; after it,
the tone is set on the finished dynamics. Saturation before the
compressor is smoothed by it; after it, the saturator shapes the
compressed peaks. Two switches give all four orders without a patch
bay.

ON-SCREEN CONTROLS
------------------
Pre/Post-Comp (Pre/Post, default Pre)
  What: Places the module before or after the compressor. Set it
        independently on the Pre page and on the EQ page.
  Start here: Pre for both; try the EQ Post for final tone touches.
)";

const char* const controlsText = R"(CONTROLS
Applies to every value box throughout the plugin

WHAT IT DOES
------------
Every number on the console is a value box bound to one parameter of
the plug-in: what you set here your host can automate and saves with
the project.

DESIGN PHILOSOPHY: WHY THIS INTERFACE LOOKS THE WAY IT DOES
-----------------------------------------------------------
The console is drawn like a cockpit multi-function display: one page
at a time, soft keys along the top, a status line that always tells
you the most urgent thing. Pilots use this layout because it shows
much information without clutter. A mastering chain has the same
problem: many settings, few of them needed at once.

HOW TO USE EACH CONTROL
-----------------------
Drag vertically on a value to change it; the full range takes about
160 pixels at 100 % scale. Hold Shift while dragging for five times
finer control.

Double-click a value to reset it to its default.

Right-click a value to type an exact number; Enter confirms and Esc
cancels. The Mode box steps through its names instead.

Click an arrow for one step. Hold it to repeat: after about half a
second (0.45 s) it repeats and accelerates.

Hover over a box for a moment to read its tooltip.

OTHER GENERAL CONTROLS
----------------------
Scale: the control at the bottom right sets the size of the window
from 50 to 150 % in steps of 10 %. The size is remembered with the
project.

Status line: the line above the meters shows the most urgent message
at once and keeps a message for at least 4 seconds before a less
urgent one replaces it. Click it to open the matching chapter of this
manual.

Oversampling: the whole chain runs at four times the host sample
rate (4x oversampling), which keeps saturation and limiting clean.
This is fixed and costs no setting.

Bypass: the Bypass key passes the signal through unchanged while
keeping the latency, so level comparisons stay in time.

Assist: the ASSIST key at the top right opens the mastering
assistant. Press LISTEN and play the song in the host (a few seconds
up to the whole song; it stops by itself after ten minutes), then
STOP. It hears the mix as it comes in, before any processing, also
while bypassed, and proposes a complete setting for the intent you
choose: STREAMING (-14 LUFS, -1 dBTP), LOUD or DYNAMIC. Each move is
listed with the measurement behind it and the value before and after.
APPLY sets every control at once (those it does not name go to their
defaults) as one step your host can undo; REVERT brings back exactly
what you had. The session report gets the same explanation.

A/B (level-matched compare): the A/B key, or COMPARE in the
assistant, plays the unprocessed mix at the loudness of the processed
output, so you hear what the processing does and not that it is
louder. Both are measured the way a short-term loudness meter
measures (K-weighted, over the last 3 seconds); the unprocessed mix
is gained by up to 24 dB either way, the gain glides, and the ceiling
still holds. The chain keeps running underneath, so its meters stay
live and switching back is seamless. Compare is not saved with the
project and is no host parameter.
)";
} // namespace

const std::vector<HelpModal::Chapter>& HelpModal::chapters()
{
    static const std::vector<Chapter> chs {
        { "RIDER", riderText },        { "PRE", preText },         { "EQ", eqText },
        { "CMP - VARI", compText },    { "PHASE GUARD 2", phaseGuardText },
        { "LIMITER", limiterText },    { "METER", meterText },     { "ROUTING", routingText },
        { "CONTROLS", controlsText },
    };
    return chs;
}
