// soundtrack: the demo's music. 120 beats per minute from time 0 (a beat every 500 ms, a
// sixteenth every 125 ms), so every scene switch and flash of the timeline falls on the grid.
// Each scene is a section with its own chord progression and arrangement: kick, snare, hats,
// crash, bass, pad, plucked arpeggio with a ping-pong delay, chord stabs and noise risers.
// All synthesis is integer: phase accumulators, Q30 decays, one-pole filters in Q16.

#include "soundtrack.h"

#include <lame/lame.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr int32_t rate = 44100;             // samples per second
constexpr int32_t step_ms = 125;            // a sixteenth at 120 beats per minute
constexpr int32_t bar_ms = 2000;            // four beats
constexpr int32_t steps_per_bar = 16;
constexpr int32_t bitrate = 192;            // kbit/s, constant
constexpr int32_t lame_quality = 5;         // 0 best .. 9 fastest
constexpr int32_t decoder_delay = 529;      // samples an MPEG decoder adds ahead of the encoder's
constexpr int32_t sine_bits = 12;           // sine table of 4096 entries
constexpr int32_t sine_size = 1 << sine_bits;
constexpr int32_t peak_level = 31000;       // loudest sample after normalising
constexpr int32_t final_fade_ms = 2375;     // the end picture fades over the demo's last 2375 ms
constexpr int32_t delay_ms = 375;           // arpeggio echo: three sixteenths
constexpr int32_t delay_feedback = 90;      // of 256
constexpr int32_t one_q30 = 1 << 30;

int64_t at_ms(int64_t ms) { return ms * rate / 1000; }

// Sine table by Bhaskara's rational approximation: integer only, within 0.2% of a sine.
struct sinetable {
    sinetable()
    {
        const int64_t half = sine_size / 2;
        for (int64_t i = 0; i < sine_size; i++) {
            int64_t x = i % half, num = 16 * x * (half - x), den = 5 * half * half - 4 * x * (half - x);
            int32_t v = static_cast<int32_t>(32767 * num / den);
            v_[i] = static_cast<int16_t>(i < half ? v : -v);
        }
    }
    int32_t operator()(uint32_t phase) const { return v_[phase >> (32 - sine_bits)]; }
    int16_t v_[sine_size];
};
const sinetable sine;

int32_t saw(uint32_t phase) { return static_cast<int32_t>(phase >> 16) - 32768; }

// Phase increment per sample of a frequency in hertz.
uint32_t hz(int64_t f) { return static_cast<uint32_t>((f << 32) / rate); }

// Phase increment of a MIDI note, from A4 = 440 Hz and 2^(k/12) in Q16.
uint32_t note(int32_t midi)
{
    static const uint32_t semitone[12] = {65536, 69433, 73562, 77936, 82570, 87480,
                                          92682, 98193, 104032, 110218, 116772, 123715};
    int32_t d = midi - 69, octave = d >= 0 ? d / 12 : -((11 - d) / 12), k = d - 12 * octave;
    uint64_t inc = (static_cast<uint64_t>(hz(440)) * semitone[k]) >> 16;
    return static_cast<uint32_t>(octave >= 0 ? inc << octave : inc >> -octave);
}

// Detunes an increment by permille.
uint32_t detune(uint32_t inc, int32_t permille) { return static_cast<uint32_t>(static_cast<int64_t>(inc) * (1000 + permille) / 1000); }

// Per-sample Q30 decay factor for a time constant in ms (first order: 1 - 1/n).
int64_t decay(int32_t tau_ms) { return one_q30 - one_q30 / at_ms(tau_ms); }
int64_t step(int64_t env, int64_t k) { return (env * k) >> 30; }
int32_t apply(int32_t v, int64_t env) { return static_cast<int32_t>((static_cast<int64_t>(v) * (env >> 14)) >> 16); }

// One-pole low-pass coefficient in Q16 for a cutoff in hertz (2 pi f / rate).
int32_t lowpass(int32_t f) { return std::min(65536, f * 9337 / 1000); }

// One step of a one-pole low-pass: the state moves towards x by a (Q16); 64-bit product.
int32_t onepole(int32_t &state, int32_t x, int32_t a)
{
    state += static_cast<int32_t>((static_cast<int64_t>(x) - state) * a >> 16);
    return state;
}

struct noise {
    uint32_t s = 0x12345678u; // fixed seed: the same hiss on every run
    int32_t operator()()
    {
        s ^= s << 13, s ^= s >> 17, s ^= s << 5;
        return static_cast<int32_t>(s >> 16) - 32768;
    }
};

struct stereo {
    explicit stereo(int64_t n) : l(static_cast<size_t>(n), 0), r(static_cast<size_t>(n), 0) {}
    void add(int64_t i, int32_t vl, int32_t vr)
    {
        if (i >= 0 && i < static_cast<int64_t>(l.size()))
            l[static_cast<size_t>(i)] += vl, r[static_cast<size_t>(i)] += vr;
    }
    std::vector<int32_t> l, r;
};

// Volumes are 0..256 of full scale; pan 0 (left) .. 256 (right).
void addpan(stereo &s, int64_t i, int32_t v, int32_t vol, int32_t pan)
{
    int32_t x = v * vol >> 8;
    s.add(i, x * (256 - pan / 2) >> 8, x * (128 + pan / 2) >> 8);
}

void kick(stereo &s, int64_t at, int32_t vol, noise &n)
{
    uint32_t phase = 0, lo = hz(48), hi = hz(160);
    int64_t penv = one_q30, aenv = one_q30, kp = decay(32), ka = decay(190);
    for (int64_t i = 0; i < at_ms(420); i++) {
        phase += lo + static_cast<uint32_t>((static_cast<int64_t>(hi - lo) * (penv >> 14)) >> 16);
        int32_t v = apply(sine(phase), aenv);
        if (i < 90)
            v += n() * static_cast<int32_t>(90 - i) / 600;
        addpan(s, at + i, v, vol, 128);
        penv = step(penv, kp), aenv = step(aenv, ka);
    }
}

void snare(stereo &s, int64_t at, int32_t vol, noise &n)
{
    uint32_t phase = 0;
    int64_t ne = one_q30, te = one_q30, kn = decay(85), kt = decay(45);
    int32_t prev = 0, lp = 0;
    for (int64_t i = 0; i < at_ms(300); i++) {
        int32_t x = n(), hp = x - prev;
        prev = x;
        onepole(lp, hp / 2, lowpass(7000));
        phase += hz(185);
        int32_t v = apply(lp, ne) + apply(sine(phase), te) / 2;
        addpan(s, at + i, v, vol, 120);
        ne = step(ne, kn), te = step(te, kt);
    }
}

void hat(stereo &s, int64_t at, int32_t vol, bool open, noise &n)
{
    int64_t env = one_q30, k = decay(open ? 110 : 16);
    int32_t p1 = 0, p2 = 0;
    for (int64_t i = 0; i < at_ms(open ? 400 : 80); i++) {
        int32_t x = n(), v = (x - 2 * p1 + p2) / 4;
        p2 = p1, p1 = x;
        addpan(s, at + i, apply(v, env), vol, 170);
        env = step(env, k);
    }
}

void crash(stereo &s, int64_t at, int32_t vol, noise &n)
{
    int64_t env = one_q30, k = decay(520);
    int32_t pl = 0, pr = 0;
    for (int64_t i = 0; i < at_ms(2000); i++) {
        int32_t xl = n(), xr = n();
        int32_t vl = apply((xl - pl) / 2, env) * vol >> 8, vr = apply((xr - pr) / 2, env) * vol >> 8;
        pl = xl, pr = xr;
        s.add(at + i, vl, vr);
        env = step(env, k);
    }
}

void riser(stereo &s, int64_t at, int64_t len, int32_t vol, noise &n)
{
    int32_t lp = 0, lp2 = 0;
    for (int64_t i = 0; i < len; i++) {
        int32_t cutoff = 300 + static_cast<int32_t>(6000 * i / len);
        onepole(lp, n(), lowpass(cutoff));
        onepole(lp2, lp, lowpass(cutoff));
        int32_t v = static_cast<int32_t>(static_cast<int64_t>(lp2) * i / len);
        addpan(s, at + i, v, vol, 128);
    }
}

void bass(stereo &s, int64_t at, int64_t len, int32_t midi, int32_t vol)
{
    uint32_t a = 0, b = 0, c = 0, ia = detune(note(midi), -4), ib = detune(note(midi), 4), ic = note(midi - 12);
    int64_t fenv = one_q30, kf = decay(90);
    int32_t lp = 0, lp2 = 0, fade = static_cast<int32_t>(at_ms(12));
    for (int64_t i = 0; i < len; i++) {
        a += ia, b += ib, c += ic;
        int32_t cutoff = 220 + static_cast<int32_t>((1400LL * (fenv >> 14)) >> 16);
        int32_t x = (saw(a) + saw(b)) / 2;
        onepole(lp, x, lowpass(cutoff));
        onepole(lp2, lp, lowpass(cutoff));
        int32_t v = lp2 + sine(c) / 2;
        int64_t left = len - i;
        if (left < fade)
            v = static_cast<int32_t>(v * left / fade);
        if (i < 60)
            v = v * static_cast<int32_t>(i) / 60;
        addpan(s, at + i, v, vol, 128);
        fenv = step(fenv, kf);
    }
}

// A sustained chord: each voice two detuned saws, filtered, with a slow attack and release.
void pad(stereo &s, int64_t at, int64_t len, const int32_t *notes, int32_t count, int32_t vol)
{
    int64_t attack = at_ms(150), release = at_ms(250);
    for (int32_t v = 0; v < count; v++) {
        uint32_t a = static_cast<uint32_t>(v) * 0x3779b97fu, b = a * 3u, ia = detune(note(notes[v]), -3), ib = detune(note(notes[v]), 3);
        int32_t lp = 0, lp2 = 0, pan = v % 2 ? 200 : 56;
        for (int64_t i = 0; i < len + release; i++) {
            a += ia, b += ib;
            int32_t x = (saw(a) + saw(b)) / 2;
            onepole(lp, x, lowpass(1300));
            onepole(lp2, lp, lowpass(1300));
            int64_t g = i < attack ? i * 256 / attack : 256;
            if (i >= len)
                g = g * (len + release - i) / release;
            addpan(s, at + i, static_cast<int32_t>(lp2 * g >> 8), vol, pan);
        }
    }
}

// A plucked square, its brightness falling with its level.
void pluck(stereo &s, int64_t at, int32_t midi, int32_t vol, int32_t pan)
{
    uint32_t a = 0, inc = note(midi);
    int64_t env = one_q30, k = decay(110);
    int32_t lp = 0;
    for (int64_t i = 0; i < at_ms(450); i++) {
        a += inc;
        int32_t x = a < 0x60000000u ? 24000 : -24000;
        int32_t cutoff = 500 + static_cast<int32_t>((5000LL * (env >> 14)) >> 16);
        onepole(lp, x, lowpass(cutoff));
        addpan(s, at + i, apply(lp, env), vol, pan);
        env = step(env, k);
    }
}

// A short bright chord on a flash beat.
void stab(stereo &s, int64_t at, const int32_t *notes, int32_t count, int32_t vol)
{
    for (int32_t v = 0; v < count; v++) {
        uint32_t a = 0, inc = note(notes[v] + 12);
        int64_t env = one_q30, k = decay(140);
        int32_t lp = 0;
        for (int64_t i = 0; i < at_ms(500); i++) {
            a += inc;
            onepole(lp, saw(a), lowpass(3200));
            addpan(s, at + i, apply(lp, env), vol, v % 2 ? 190 : 66);
            env = step(env, k);
        }
    }
}

// Chords: root (MIDI) and the intervals of a seventh chord.
struct chord {
    int32_t root;
    int32_t third, fifth, seventh;
};
constexpr chord Am = {57, 3, 7, 10}, F = {53, 4, 7, 11}, C = {48, 4, 7, 11}, G = {55, 4, 7, 10},
                Em = {52, 3, 7, 10}, Dm = {50, 3, 7, 10}, E = {52, 4, 7, 10}, Bb = {58, 4, 7, 11};

const chord progressions[][4] = {
    {Am, F, C, G},   // 0: i VI III VII
    {Am, Em, F, G},  // 1
    {Dm, Am, Bb, E}, // 2: darker, with the dominant
    {F, G, Em, Am},  // 3
    {Am, G, F, E},   // 4: descending
    {C, G, Am, F},   // 5: bright
    {Am, Dm, Em, Am}, // 6
    {F, Em, Dm, C},  // 7: calm
};

enum : uint32_t {
    CRASH_START = 1,    // a crash at the section's start
    CRASH_EVERY2 = 2,   // and every 2000 ms
    CRASH_EVERY4 = 4,   // and every 4000 ms
    RISER_END = 8,      // noise rising over the section's last 2000 ms
    STABS = 16,         // chord stabs on the flicker scenes' flash beats
    DROP_LATE = 32,     // drums stop 6500 ms into the section
    FADE_IN = 64,       // the whole mix rises over the section's first 4000 ms
};

// Sixteen steps per bar, bit i for step i.
constexpr uint16_t FOUR = 0x1111, HALF = 0x0101, BROKEN = 0x0521, BACKBEAT = 0x1010, HALFSNARE = 0x0100,
                   OFFBEAT = 0x4444, SIXTEENTHS = 0xffff, EIGHTHS = 0x5555, NONE = 0;

// Bass patterns: per step 0 rest, 1 root, 2 root an octave up, 3 fifth.
const uint8_t basslines[][16] = {
    {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, // 0: one long note a bar
    {0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0}, // 1: offbeat
    {1, 0, 2, 0, 1, 0, 2, 0, 1, 0, 2, 0, 1, 0, 3, 0}, // 2: driving octaves
    {1, 0, 0, 1, 0, 0, 3, 0, 1, 0, 0, 2, 0, 0, 3, 0}, // 3: syncopated
};
constexpr int32_t bass_long = 0, bass_off = 1, bass_drive = 2, bass_sync = 3;

struct section {
    int32_t start;           // ms, a scene's start in the timeline
    int32_t progression, offset; // which progression, and the chord it starts on
    uint16_t kicks, snares, hats, openhats;
    int32_t bassline;        // -1: no bass
    bool arp, pad;
    uint32_t flags;
};

const section sections[] = {
    {0, 0, 0, NONE, NONE, NONE, NONE, bass_long, true, true, FADE_IN | RISER_END},
    {8000, 0, 0, FOUR, NONE, OFFBEAT, NONE, bass_off, true, true, CRASH_START},
    {16000, 1, 0, FOUR, BACKBEAT, OFFBEAT, NONE, bass_drive, true, true, CRASH_START},
    {23500, 2, 0, HALF, NONE, NONE, NONE, bass_long, true, true, CRASH_START},
    {32000, 3, 0, FOUR, BACKBEAT, SIXTEENTHS, OFFBEAT, bass_drive, true, false, CRASH_START | CRASH_EVERY2},
    {40000, 4, 0, FOUR, BACKBEAT, EIGHTHS, NONE, bass_sync, false, true, CRASH_START | CRASH_EVERY2},
    {48000, 6, 0, FOUR, BACKBEAT, SIXTEENTHS, NONE, bass_drive, true, false, CRASH_START},
    {52000, 6, 2, FOUR, BACKBEAT, SIXTEENTHS, NONE, bass_drive, true, false, CRASH_START},
    {56000, 0, 0, FOUR, BACKBEAT, SIXTEENTHS, NONE, bass_drive, true, false, CRASH_START},
    {60000, 0, 2, FOUR, BACKBEAT, SIXTEENTHS, OFFBEAT, bass_drive, true, false, CRASH_START},
    {64000, 5, 0, FOUR, BACKBEAT, OFFBEAT, NONE, bass_off, true, true, CRASH_START | CRASH_EVERY4},
    {72000, 7, 0, HALF, HALFSNARE, OFFBEAT, NONE, bass_long, true, true, CRASH_START | RISER_END},
    {80000, 4, 0, FOUR, BACKBEAT, SIXTEENTHS, NONE, bass_drive, true, false, CRASH_START},
    {84000, 4, 2, FOUR, BACKBEAT, SIXTEENTHS, NONE, bass_drive, true, false, CRASH_START},
    {88000, 1, 0, FOUR, BACKBEAT, SIXTEENTHS, NONE, bass_drive, true, false, CRASH_START},
    {92000, 1, 2, FOUR, BACKBEAT, SIXTEENTHS, OFFBEAT, bass_drive, true, false, CRASH_START},
    {96000, 3, 0, FOUR, BACKBEAT, SIXTEENTHS, OFFBEAT, bass_sync, true, true, CRASH_START | CRASH_EVERY4},
    {104000, 6, 0, BROKEN, HALFSNARE, OFFBEAT, NONE, bass_sync, false, true, CRASH_START | DROP_LATE},
    {112000, 1, 0, FOUR, BACKBEAT, SIXTEENTHS, OFFBEAT, bass_drive, true, false, CRASH_START | STABS},
    {120000, 4, 0, FOUR, BACKBEAT, SIXTEENTHS, OFFBEAT, bass_drive, true, false, CRASH_START | STABS},
    {128000, 0, 0, FOUR, BACKBEAT, SIXTEENTHS, OFFBEAT, bass_sync, true, false, CRASH_START | STABS},
    {136000, 2, 0, FOUR, BACKBEAT, SIXTEENTHS, OFFBEAT, bass_drive, true, false, CRASH_START | STABS},
    {144000, 7, 0, HALF, NONE, OFFBEAT, NONE, bass_long, true, true, CRASH_START | RISER_END},
    {160000, 5, 0, FOUR, BACKBEAT, OFFBEAT, NONE, bass_off, true, true, CRASH_START | CRASH_EVERY4},
    {176000, 0, 0, NONE, NONE, NONE, NONE, bass_long, true, true, CRASH_START},
};
constexpr int32_t nsections = sizeof sections / sizeof sections[0];

// The flicker scenes' flash beats, ms into the section.
const int32_t stab_times[] = {2750, 3000, 3375, 3625, 3875, 6750, 7000, 7375, 7625, 7875};

int32_t section_end(int32_t i) { return i + 1 < nsections ? sections[i + 1].start : soundtrack_music_ms; }

const chord &chord_at(const section &s, int32_t ms)
{
    return progressions[s.progression][((ms - s.start) / bar_ms + s.offset) % 4];
}

int32_t chord_notes(const chord &c, int32_t base, int32_t *out)
{
    out[0] = c.root + base, out[1] = c.root + c.third + base, out[2] = c.root + c.fifth + base, out[3] = c.root + c.seventh + base;
    return 4;
}

void render_section(stereo &mix, stereo &echo, int32_t index, noise &n)
{
    const section &s = sections[index];
    int32_t end = section_end(index);
    // Pads, one chord per bar (or the part of a bar the section holds).
    for (int32_t t = s.start; t < end && s.pad; t += bar_ms) {
        int32_t notes[4];
        int32_t count = chord_notes(chord_at(s, t), 0, notes);
        pad(mix, at_ms(t), at_ms(std::min(t + bar_ms, end) - t), notes, count, 20);
    }
    for (int32_t t = s.start; t < end; t += step_ms) {
        int32_t local = t - s.start, k = (local / step_ms) % steps_per_bar;
        int64_t at = at_ms(t);
        uint16_t bit = static_cast<uint16_t>(1u << k);
        bool drums = !((s.flags & DROP_LATE) && local >= 6500);
        const chord &c = chord_at(s, t);
        if (drums && (s.kicks & bit))
            kick(mix, at, 230, n);
        if (drums && (s.snares & bit))
            snare(mix, at, 150, n);
        if (drums && (s.hats & bit))
            hat(mix, at, k % 4 == 2 ? 70 : 45, false, n);
        if (drums && (s.openhats & bit))
            hat(mix, at, 40, true, n);
        if (s.bassline >= 0 && basslines[s.bassline][k]) {
            int32_t midi = c.root - 24 + (basslines[s.bassline][k] == 2 ? 12 : 0) + (basslines[s.bassline][k] == 3 ? 7 : 0);
            int64_t len = s.bassline == bass_long ? at_ms(std::min(bar_ms, end - t)) : at_ms(step_ms * 2 - 20);
            bass(mix, at, len, midi, 110);
        }
        if (s.arp) {
            int32_t notes[4];
            chord_notes(c, 12, notes);
            int32_t i = local / step_ms;
            int32_t pitch = notes[(i * 3) % 4] + ((i / 4) % 2 ? 12 : 0);
            pluck(echo, at, pitch, k % 4 == 0 ? 60 : 40, i % 2 ? 80 : 176);
        }
    }
    if (s.flags & (CRASH_START | CRASH_EVERY2 | CRASH_EVERY4)) {
        int32_t every = (s.flags & CRASH_EVERY2) ? 2000 : (s.flags & CRASH_EVERY4) ? 4000 : end - s.start;
        for (int32_t t = s.start; t < end; t += every)
            crash(mix, at_ms(t), 60, n);
    }
    if (s.flags & STABS)
        for (int32_t dt : stab_times) {
            int32_t notes[4];
            int32_t count = chord_notes(chord_at(s, s.start + dt), 0, notes);
            stab(mix, at_ms(s.start + dt), notes, count, 45);
            snare(mix, at_ms(s.start + dt), 110, n);
        }
    if (s.flags & RISER_END)
        riser(mix, at_ms(end - 2000), at_ms(2000), 90, n);
}

// The arpeggio bus echoes back and forth between the channels, then joins the mix.
void pingpong(stereo &echo, stereo &mix)
{
    size_t d = static_cast<size_t>(at_ms(delay_ms));
    for (size_t i = d; i < echo.l.size(); i++) {
        echo.l[i] += echo.r[i - d] * delay_feedback >> 8;
        echo.r[i] += echo.l[i - d] * delay_feedback >> 8;
    }
    for (size_t i = 0; i < mix.l.size(); i++)
        mix.l[i] += echo.l[i], mix.r[i] += echo.r[i];
}

// Level over time, of 256: the opening fade-in, the end fade to silence with the demo.
int32_t master(int64_t i)
{
    int64_t fade_in = at_ms(4000), end = at_ms(soundtrack_music_ms), fade_out = at_ms(final_fade_ms);
    if (i < fade_in)
        return static_cast<int32_t>(64 + 192 * i / fade_in);
    if (i >= end)
        return 0;
    if (i >= end - fade_out)
        return static_cast<int32_t>(256 * (end - i) / fade_out);
    return 256;
}

struct lame_closer {
    void operator()(lame_global_flags *g) const { lame_close(g); }
};
struct file_closer {
    void operator()(FILE *f) const { fclose(f); }
};

} // namespace

int soundtrack_write(const char *path, std::atomic<int32_t> *progress)
{
    std::unique_ptr<lame_global_flags, lame_closer> gf(lame_init());
    if (!gf) {
        fprintf(stderr, "Couldn't start the MP3 encoder\n");
        return -1;
    }
    lame_set_in_samplerate(gf.get(), rate);
    lame_set_out_samplerate(gf.get(), rate);
    lame_set_num_channels(gf.get(), 2);
    lame_set_mode(gf.get(), JOINT_STEREO);
    lame_set_VBR(gf.get(), vbr_off);
    lame_set_brate(gf.get(), bitrate);
    lame_set_quality(gf.get(), lame_quality);
    lame_set_bWriteVbrTag(gf.get(), 0);          // no Xing/Info frame ahead of the music
    lame_set_write_id3tag_automatic(gf.get(), 0); // no ID3 tag at either end
    if (lame_init_params(gf.get()) < 0) {
        fprintf(stderr, "Couldn't set up the MP3 encoder\n");
        return -1;
    }
    // The decoder puts the encoder's and its own delay ahead of the music; start that much
    // later so that decoded sample n is music sample n.
    int64_t lead = lame_get_encoder_delay(gf.get()) + decoder_delay;

    int64_t total = at_ms(soundtrack_music_ms + soundtrack_tail_ms) + lead;
    stereo mix(total), echo(total);
    noise n;
    for (int32_t i = 0; i < nsections; i++) {
        render_section(mix, echo, i, n);
        if (progress)
            progress->store(60 * (i + 1) / nsections);
    }
    pingpong(echo, mix);
    int64_t peak = 1;
    for (int64_t i = 0; i < total; i++) {
        int32_t g = master(i);
        mix.l[static_cast<size_t>(i)] = static_cast<int32_t>(static_cast<int64_t>(mix.l[static_cast<size_t>(i)]) * g >> 8);
        mix.r[static_cast<size_t>(i)] = static_cast<int32_t>(static_cast<int64_t>(mix.r[static_cast<size_t>(i)]) * g >> 8);
        peak = std::max<int64_t>(peak, std::max(std::abs(static_cast<int64_t>(mix.l[static_cast<size_t>(i)])), std::abs(static_cast<int64_t>(mix.r[static_cast<size_t>(i)]))));
    }

    std::unique_ptr<FILE, file_closer> f(fopen(path, "wb"));
    if (!f) {
        fprintf(stderr, "Couldn't write %s\n", path);
        return -1;
    }
    constexpr int32_t chunk = 8192;
    std::vector<short> l(chunk), r(chunk);
    std::vector<unsigned char> out(static_cast<size_t>(chunk) * 5 / 4 + 7200);
    int64_t length = total - lead;
    for (int64_t pos = 0; pos < length; pos += chunk) {
        int32_t count = static_cast<int32_t>(std::min<int64_t>(chunk, length - pos));
        for (int32_t i = 0; i < count; i++) {
            size_t src = static_cast<size_t>(pos + lead + i);
            l[i] = static_cast<short>(static_cast<int64_t>(mix.l[src]) * peak_level / peak);
            r[i] = static_cast<short>(static_cast<int64_t>(mix.r[src]) * peak_level / peak);
        }
        int bytes = lame_encode_buffer(gf.get(), l.data(), r.data(), count, out.data(), static_cast<int>(out.size()));
        if (bytes < 0 || fwrite(out.data(), 1, static_cast<size_t>(bytes), f.get()) != static_cast<size_t>(bytes)) {
            fprintf(stderr, "Couldn't encode %s\n", path);
            return -1;
        }
        if (progress)
            progress->store(60 + static_cast<int32_t>(39 * (pos + count) / length));
    }
    int bytes = lame_encode_flush(gf.get(), out.data(), static_cast<int>(out.size()));
    if (bytes < 0 || fwrite(out.data(), 1, static_cast<size_t>(bytes), f.get()) != static_cast<size_t>(bytes) || fflush(f.get())) {
        fprintf(stderr, "Couldn't encode %s\n", path);
        return -1;
    }
    if (progress)
        progress->store(100);
    return 0;
}
