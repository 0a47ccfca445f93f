// song_render: hears the song away from the game.
//
//   song_render SONG.mid OUTPUT.wav [--loops N] [--solo VOICE]
//       renders the song (N passes, or only one voice) to a 16-bit mono WAV file;
//   song_render --check SONG.mid --key PITCH,... --drums VOICE,... [--wav DIR]
//       renders the song twice through and each voice alone, prints its levels, silences,
//       balance, key and pitch measurements, and fails when one of them is out of bounds.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tools/song_render/audio_check.h"
#include "tools/song_render/fm_voices.h"
#include "tools/song_render/song_renderer.h"

namespace {

// Shared by the renderer, the measurements and the WAV header, which must agree or pitches and
// durations come out wrong.
constexpr int kRate = 44100;
// Bounds of the check.
constexpr double kMaxPeakDb = -1.0;
constexpr double kSilenceDb = -60.0;
constexpr double kMaxSilenceSeconds = 0.5;
// Both voice limits are differences in dB from the RMS of the mix: with a mix at -20 dBFS, a voice
// passes between -44 and -17 dBFS.
constexpr double kMinVoiceBelowMixDb = -24.0;  // a voice alone, against the whole mix
constexpr double kMaxVoiceAboveMixDb = 3.0;
constexpr double kMinFundamentalShare = 0.9;
constexpr double kMaxBelowFundamentalShare = 0.1;

bool ReadFile(const char* path, std::vector<uint8_t>* out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    out->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

// Writes the lowest byte first whatever the byte order of the host: 44100 is 0xAC44, so four bytes
// come out as 44 AC 00 00.
void PutLe(std::ofstream& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.put(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// Writes a 44-byte header and then the samples. The sizes are computed from the sample count
// beforehand, so the file is written in one go without seeking back.
bool WriteWav(const std::string& path, const std::vector<int16_t>& samples) {
    std::ofstream out(path, std::ios::binary);
    if (!out) return false;
    const uint32_t bytes = static_cast<uint32_t>(samples.size() * 2);
    out.write("RIFF", 4);
    // The RIFF size leaves out its own eight leading bytes: 4 for WAVE, 24 for the format chunk
    // and 8 for the data chunk's header make 36, plus the samples.
    PutLe(out, 36 + bytes, 4);
    out.write("WAVEfmt ", 8);
    PutLe(out, 16, 4);
    PutLe(out, 1, 2);  // PCM
    PutLe(out, 1, 2);  // mono
    PutLe(out, kRate, 4);
    // Bytes per second, then bytes per frame, then bits per sample; all three follow from one
    // 16-bit channel and must change together.
    PutLe(out, kRate * 2, 4);
    PutLe(out, 2, 2);
    PutLe(out, 16, 2);
    out.write("data", 4);
    PutLe(out, bytes, 4);
    for (int16_t v : samples) PutLe(out, static_cast<uint16_t>(v), 2);
    return static_cast<bool>(out);
}

// Items go through atoi, so one that is not a number counts as 0. Order and duplicates do not
// matter: "7,0,7" gives {0, 7}.
std::set<int> ParseList(const char* text) {
    std::set<int> out;
    std::stringstream in(text);
    std::string item;
    while (std::getline(in, item, ',')) out.insert(std::atoi(item.c_str()));
    return out;
}

// Prints the reason for a failure itself, so callers have just the exit code left to choose.
bool LoadSong(const char* path, MidiSongData* song) {
    std::vector<uint8_t> file;
    std::string error;
    if (!ReadFile(path, &file)) {
        std::fprintf(stderr, "song_render: cannot read %s\n", path);
        return false;
    }
    if (!ReadMidiSong(file, song, &error)) {
        std::fprintf(stderr, "song_render: %s: %s\n", path, error.c_str());
        return false;
    }
    return true;
}

// Collects the outcome of the checks. A failure is printed and remembered while the run goes on,
// so one run reports every bound that was missed; ok never returns to true.
struct Verdict {
    bool ok = true;
    void Expect(bool condition, const char* what) {
        if (!condition) {
            std::printf("  FAILED: %s\n", what);
            ok = false;
        }
    }
};

// Renders first, then measures. The whole-song checks come before the voice table because the
// voices are judged against the level of the mix. Returns the process exit code.
int Check(const MidiSongData& song, const std::set<int>& key, const std::set<int>& drums,
          const char* wav_dir) {
    Verdict verdict;
    // The song twice through (to hear the repeat) and each voice alone, rendered in parallel.
    RenderedSong mix;
    // Sized before the threads start: each one assigns its own element, and growing the vector
    // meanwhile would move elements under them.
    std::vector<RenderedSong> solos(FmVoices::kVoices);
    std::vector<std::thread> workers;
    workers.emplace_back([&song, &mix] {
        RenderOptions options;
        options.rate = kRate;
        options.loops = 2;
        mix = RenderSong(song, options);
    });
    for (int v = 0; v < FmVoices::kVoices; ++v) {
        // v is captured by value because the loop goes on changing it while the thread runs. The
        // mask starts the notes of one voice, and loops stays at its default of one pass.
        workers.emplace_back([&song, &solos, v] {
            RenderOptions options;
            options.rate = kRate;
            options.voice_mask = 1u << v;
            solos[v] = RenderSong(song, options);
        });
    }
    // Neither mix nor solos may be read before this point, and the threads hold references to
    // locals of this function.
    for (std::thread& w : workers) w.join();
    const std::vector<NoteSpan> notes = NoteSpans(song);
    // The model has the nine melodic voices and no rhythm mode, so a song that asks for rhythm
    // would not be heard here as it should sound.
    verdict.Expect(!mix.rhythm_layout, "the song selects the melodic layout only");

    const double peak_db = ToDb(Peak(mix.samples));
    const double mix_db = ToDb(Rms(mix.samples));
    const double silence = LongestSilence(mix.samples, kRate, kSilenceDb);
    const BandReport bands = Bands(mix.samples, kRate);
    std::printf("song: %.1f s a pass, %zu notes\n", mix.loop_seconds, notes.size());
    std::printf("mix (two passes): peak %.1f dBFS, %d clipped samples, RMS %.1f dBFS\n", peak_db,
                ClippedSamples(mix.samples), mix_db);
    std::printf("longest stretch below %.0f dBFS: %.2f s\n", kSilenceDb, silence);
    std::printf("energy: %.0f%% below 250 Hz, %.0f%% 250 Hz-2 kHz, %.0f%% above 2 kHz\n",
                100 * bands.low, 100 * bands.mid, 100 * bands.high);
    verdict.Expect(peak_db <= kMaxPeakDb, "peak at most -1 dBFS");
    verdict.Expect(ClippedSamples(mix.samples) == 0, "no clipped samples");
    verdict.Expect(silence <= kMaxSilenceSeconds, "no silence longer than half a second");

    int out_of_key = 0;
    for (const NoteSpan& n : notes) {
        // key holds pitch classes from 0 for C to 11 for B, whatever the octave: note 61 is 61 %
        // 12 = 1, C sharp. On drum voices the note number is no melody, so they are exempt.
        if (!drums.count(n.channel) && !key.count(n.note % 12)) {
            std::printf("  note %d on voice %d at %.2f s is out of key\n", n.note, n.channel,
                        n.start);
            ++out_of_key;
        }
    }
    std::printf("notes out of key: %d\n", out_of_key);
    verdict.Expect(out_of_key == 0, "every melodic note in key");

    std::printf("voice  notes  alone: peak dBFS  RMS held dBFS  vs mix dB  fundamental  below\n");
    for (int v = 0; v < FmVoices::kVoices; ++v) {
        int count = 0;
        for (const NoteSpan& n : notes) count += n.channel == v ? 1 : 0;
        // A voice without notes renders as silence and would fail the audibility check below, so
        // it is left out of the table.
        if (count == 0) continue;
        const std::vector<int16_t>& alone = solos[v].samples;
        const double held_db = ToDb(ActiveRms(alone, kRate, notes, v));
        std::printf("%5d  %5d  %17.1f  %13.1f  %9.1f", v, count, ToDb(Peak(alone)), held_db,
                    held_db - mix_db);
        // Drum voices take an empty report in place of a pitch measurement. The pitch bounds apply
        // when the report counts at least one note; otherwise just the table row is ended.
        const PitchReport pitch =
            drums.count(v) ? PitchReport{} : CheckPitch(alone, kRate, notes, v);
        if (pitch.notes > 0) {
            std::printf("  %10.0f%%  %4.0f%%  (%d notes)\n", 100 * pitch.fundamental_present,
                        100 * pitch.below_fundamental, pitch.notes);
            verdict.Expect(pitch.fundamental_present >= kMinFundamentalShare,
                           "the voice sounds its written fundamental");
            verdict.Expect(pitch.below_fundamental <= kMaxBelowFundamentalShare,
                           "the voice sounds no octave below its notes");
        } else {
            std::printf("\n");
        }
        // The level bounds hold for drum voices as well, since they are outside the pitch branch.
        verdict.Expect(held_db - mix_db >= kMinVoiceBelowMixDb, "the voice is audible");
        verdict.Expect(held_db - mix_db <= kMaxVoiceAboveMixDb, "the voice does not dominate");
        // Written whatever the checks found, so a failing voice can still be listened to. The
        // directory has to exist already, as opening a file does not create it.
        if (wav_dir) {
            WriteWav(std::string(wav_dir) + "/voice" + std::to_string(v) + ".wav", alone);
        }
    }
    if (wav_dir) WriteWav(std::string(wav_dir) + "/song.wav", mix.samples);
    std::printf("%s\n", verdict.ok ? "song check passed" : "song check FAILED");
    return verdict.ok ? 0 : 1;
}

// Exit code 2 marks a wrong command line, apart from 1 for a failed check or a file that could not
// be read or written.
int Usage() {
    std::fprintf(stderr,
                 "usage: song_render SONG.mid OUTPUT.wav [--loops N] [--solo VOICE]\n"
                 "       song_render --check SONG.mid --key PITCH,... --drums VOICE,... "
                 "[--wav DIR]\n");
    return 2;
}

}  // namespace

// The first argument picks the mode. In both modes two fixed arguments are followed by options
// read as name and value pairs from index 3, and an unknown name ends in the usage text.
int main(int argc, char** argv) {
    if (argc >= 3 && std::strcmp(argv[1], "--check") == 0) {
        std::set<int> key;
        std::set<int> drums;
        const char* wav_dir = nullptr;
        for (int i = 3; i + 1 < argc; i += 2) {
            if (std::strcmp(argv[i], "--key") == 0) {
                key = ParseList(argv[i + 1]);
            } else if (std::strcmp(argv[i], "--drums") == 0) {
                drums = ParseList(argv[i + 1]);
            } else if (std::strcmp(argv[i], "--wav") == 0) {
                wav_dir = argv[i + 1];
            } else {
                return Usage();
            }
        }
        MidiSongData song;
        // An empty key would put every melodic note out of key, so --key is required; it is tested
        // first, before the song is read. Without --drums all voices count as melodic.
        if (key.empty() || !LoadSong(argv[2], &song)) return key.empty() ? Usage() : 1;
        return Check(song, key, drums, wav_dir);
    }
    if (argc < 3) return Usage();
    RenderOptions options;
    options.rate = kRate;
    for (int i = 3; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--loops") == 0) {
            options.loops = std::atoi(argv[i + 1]);
        } else if (std::strcmp(argv[i], "--solo") == 0) {
            // VOICE is a number from 0 to 8 and becomes one bit of the mask: --solo 3 gives 8.
            // Other voices still receive their instruments and volumes, but their notes are not
            // started.
            options.voice_mask = 1u << std::atoi(argv[i + 1]);
        } else {
            return Usage();
        }
    }
    MidiSongData song;
    if (!LoadSong(argv[1], &song)) return 1;
    if (!WriteWav(argv[2], RenderSong(song, options).samples)) {
        std::fprintf(stderr, "song_render: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
