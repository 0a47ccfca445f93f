// SPDX-License-Identifier: GPL-2.0-or-later
#include "hosts/replay/replay.h"

namespace {

// Turns a replay into bytes and back, and tells whether a file's bytes are those that were
// written. EncodeReplay appends the parts in order through Writer and closes with a CRC-32 of them
// all; DecodeReplay reads the same order through Reader, whose first failure stops the chain and
// supplies the reason. The two sides must change together, since the format has no field tags to
// resynchronise on. The CRC-32 also serves the display check and the search for a single changed
// byte.
constexpr uint8_t kMagic[4] = {'K', 'X', '2', 'R'};
constexpr uint8_t kHasVga = 0x01;
constexpr uint8_t kHasMouse = 0x02;
constexpr uint8_t kHasSoundCard = 0x04;
constexpr uint8_t kKindMask = 0x0F;
constexpr uint8_t kPressedBit = 0x10;
constexpr uint8_t kExtendedBit = 0x20;
// Ten groups of 7 bits are needed for 64 bits: nine carry 63, and the tenth carries the last one.
constexpr int kMaxVarBytes = 10;
constexpr uint32_t kCrcPolynomial = 0xEDB88320u;
constexpr uint32_t kSecondsPerDay = 24 * 3600;

// --- Writing ----------------------------------------------------------------------------------

struct Writer {
    std::vector<uint8_t> bytes;

    void U8(uint8_t value) { bytes.push_back(value); }
    void U16(uint16_t value) {
        U8(static_cast<uint8_t>(value));
        U8(static_cast<uint8_t>(value >> 8));
    }
    void U32(uint32_t value) {
        U16(static_cast<uint16_t>(value));
        U16(static_cast<uint16_t>(value >> 16));
    }
    void U64(uint64_t value) {
        U32(static_cast<uint32_t>(value));
        U32(static_cast<uint32_t>(value >> 32));
    }
    // Seven bits a byte, lowest first, with the top bit set while more follow. 300 gives AC 02:
    // its low seven bits are 2C, with 80 added, and 300 >> 7 is 2.
    void Var(uint64_t value) {
        while (value >= 0x80) {
            U8(static_cast<uint8_t>(value | 0x80));
            value >>= 7;
        }
        U8(static_cast<uint8_t>(value));
    }
    void Bytes(const uint8_t* data, size_t size) { bytes.insert(bytes.end(), data, data + size); }
    // Longer text is cut to 255 bytes so that the length byte and the bytes after it agree.
    void Str8(const std::string& text) {
        const size_t size = text.size() < 255 ? text.size() : 255;
        U8(static_cast<uint8_t>(size));
        Bytes(reinterpret_cast<const uint8_t*>(text.data()), size);
    }
    void Str16(const std::string& text) {
        const size_t size = text.size() < kMaxReplayText ? text.size() : kMaxReplayText;
        U16(static_cast<uint16_t>(size));
        Bytes(reinterpret_cast<const uint8_t*>(text.data()), size);
    }
    // Writes the distance from `previous` and moves it on, so yield points 5, 9, 9 become 5, 4, 0.
    // Items must come in order: the differences are unsigned, and a step back would be written as
    // a huge number.
    void Stamp(RunStamp at, RunStamp* previous) {
        Var(at.yield - previous->yield);
        Var(at.time - previous->time);
        *previous = at;
    }
};

void WriteInput(Writer* out, const InputEvent& event) {
    // The kind has to fit in the low four bits, or it would run into the two flags above it.
    uint8_t head = static_cast<uint8_t>(event.kind);
    if (event.pressed) head |= kPressedBit;
    if (event.extended) head |= kExtendedBit;
    out->U8(head);
    switch (event.kind) {
        case InputKind::kKey:
            out->U8(event.scan_code);
            out->U8(event.character);
            break;
        case InputKind::kPointerMotion:
            out->U16(static_cast<uint16_t>(event.x));
            out->U16(static_cast<uint16_t>(event.y));
            break;
        case InputKind::kPointerButton:
            out->U8(event.button);
            break;
        case InputKind::kReleaseAllKeys:
        case InputKind::kQuit:
            break;
    }
}

void WriteSettings(Writer* out, const Replay& replay) {
    const MachineConfig& config = replay.config;
    out->U32(config.time_of_day_seconds);
    uint8_t hardware = 0;
    if (config.has_vga) hardware |= kHasVga;
    if (config.has_mouse) hardware |= kHasMouse;
    if (config.sound_card.present) hardware |= kHasSoundCard;
    out->U8(hardware);
    out->U16(config.sound_card.port);
    out->U8(config.sound_card.irq);
    out->U8(config.sound_card.dma);
    out->U32(config.heap_limit);
    out->U8(config.windows_multiplex_al);
    // Variables past the limit are left out; the reader refuses a larger count, and the limit fits
    // the count's single byte.
    const size_t count = config.environment.size() < kMaxReplayEnvironment
                             ? config.environment.size()
                             : kMaxReplayEnvironment;
    out->U8(static_cast<uint8_t>(count));
    for (size_t i = 0; i < count; ++i) {
        out->Str16(config.environment[i].first);
        out->Str16(config.environment[i].second);
    }
    // The flag is separate from the size so that an empty score file differs from none at all.
    out->U8(replay.score_file_present ? 1 : 0);
    const size_t size = replay.score_file.size() < kMaxReplayScoreFile ? replay.score_file.size()
                                                                       : kMaxReplayScoreFile;
    out->U16(static_cast<uint16_t>(size));
    out->Bytes(replay.score_file.data(), size);
}

// --- Reading ------------------------------------------------------------------------------------

struct Reader {
    const uint8_t* bytes;
    size_t size;
    size_t at = 0;
    const char* part = "the header";
    std::string error;
    bool cut_short = false;

    // Keeps the first error, the one nearest the cause, and returns false so that a caller can
    // return its result directly.
    bool Fail(const std::string& what) {
        if (error.empty()) error = what + " in " + part + " at byte " + std::to_string(at);
        return false;
    }
    bool Need(size_t count) {
        // Compares with the bytes left instead of adding `count` to `at`, so a large count cannot
        // overflow the test.
        if (size - at >= count) return true;
        // Set before Fail fills in `error`. This flag is how DecodeReplay tells a file cut short
        // from one with a bad value.
        if (error.empty()) cut_short = true;
        return Fail("the file ends early");
    }
    bool U8(uint8_t* value) {
        if (!Need(1)) return false;
        *value = bytes[at++];
        return true;
    }
    bool U16(uint16_t* value) {
        if (!Need(2)) return false;
        *value = static_cast<uint16_t>(bytes[at] | bytes[at + 1] << 8);
        at += 2;
        return true;
    }
    bool U32(uint32_t* value) {
        uint16_t low, high;
        if (!U16(&low) || !U16(&high)) return false;
        *value = low | uint32_t{high} << 16;
        return true;
    }
    bool U64(uint64_t* value) {
        uint32_t low, high;
        if (!U32(&low) || !U32(&high)) return false;
        *value = low | uint64_t{high} << 32;
        return true;
    }
    bool Var(uint64_t* value) {
        *value = 0;
        for (int i = 0; i < kMaxVarBytes; ++i) {
            uint8_t byte;
            if (!U8(&byte)) return false;
            const uint64_t bits = byte & 0x7F;
            // The tenth byte lands at bit 63, so any value above 1 there would lose bits in the
            // shift.
            if (i == kMaxVarBytes - 1 && bits > 1) return Fail("a number too large");
            *value |= bits << (7 * i);
            if (!(byte & 0x80)) return true;
        }
        // Reached when the tenth byte still says that more follow.
        return Fail("a number too long");
    }
    bool Bytes(size_t count, std::vector<uint8_t>* out) {
        if (!Need(count)) return false;
        out->assign(bytes + at, bytes + at + count);
        at += count;
        return true;
    }
    bool Text(size_t count, std::string* out) {
        if (!Need(count)) return false;
        out->assign(reinterpret_cast<const char*>(bytes + at), count);
        at += count;
        return true;
    }
    bool Str8(std::string* out) {
        uint8_t count;
        return U8(&count) && Text(count, out);
    }
    bool Str16(std::string* out) {
        uint16_t count;
        if (!U16(&count)) return false;
        if (count > kMaxReplayText)
            return Fail("a text longer than " + std::to_string(kMaxReplayText));
        return Text(count, out);
    }
    // A count of items of at least `smallest` bytes each, which the rest of the file can hold.
    bool Count(size_t smallest, size_t* count) {
        uint64_t value;
        if (!Var(&value)) return false;
        // Dividing avoids the overflow a product could have. With 100 bytes left and 3 bytes an
        // item, at most 33 items pass, so the resize that follows is bounded by the file's own
        // size.
        if (value > (size - at) / smallest) return Fail("more items than the file can hold");
        *count = static_cast<size_t>(value);
        return true;
    }
    // Adds the deltas back onto `previous`, which moves only once the checks have passed. A zero
    // delta is allowed, so several items may share a yield point.
    bool Stamp(RunStamp* previous, RunStamp* at_out) {
        uint64_t yields, clocks;
        if (!Var(&yields) || !Var(&clocks)) return false;
        if (yields > UINT64_MAX - previous->yield) return Fail("a yield point out of range");
        // `previous->time` is already within the limit, so this subtraction cannot go below zero,
        // and the sum stays within it too.
        if (clocks > kMaxReplaySpan - previous->time) {
            return Fail("a machine time past a day of play");
        }
        *at_out = {previous->yield + yields, previous->time + clocks};
        if (at_out->yield == 0) return Fail("yield point 0 (the first is 1)");
        *previous = *at_out;
        return true;
    }
};

bool ReadInput(Reader* in, InputEvent* event) {
    uint8_t head;
    if (!in->U8(&head)) return false;
    const uint8_t kind = head & kKindMask;
    // Checked before the cast, so only known kinds reach the enum. Bits 40h and 80h have no
    // meaning in this format and are refused: a head byte of 40h fails here.
    if (kind >= kInputKindCount || (head & ~(kKindMask | kPressedBit | kExtendedBit))) {
        return in->Fail("an unknown kind of input");
    }
    *event = {static_cast<InputKind>(kind),
              0,
              (head & kExtendedBit) != 0,
              (head & kPressedBit) != 0,
              0,
              0,
              0,
              0};
    // The assignment above cleared the fields a kind does not carry, so each case fills in only
    // its own.
    switch (event->kind) {
        case InputKind::kKey:
            if (!in->U8(&event->scan_code) || !in->U8(&event->character)) return false;
            // Only 01h to 7Fh are accepted; whether the key went down is in the head byte's
            // pressed flag.
            if (event->scan_code >= 0x80 || event->scan_code == 0) {
                return in->Fail("a scan code out of range");
            }
            return true;
        case InputKind::kPointerMotion: {
            uint16_t x, y;
            if (!in->U16(&x) || !in->U16(&y)) return false;
            // Sixteen bits are written unsigned; the cast brings the sign back, so FFFFh is a
            // motion of -1.
            event->x = static_cast<int16_t>(x);
            event->y = static_cast<int16_t>(y);
            return true;
        }
        case InputKind::kPointerButton:
            if (!in->U8(&event->button)) return false;
            if (event->button > 1) return in->Fail("a pointer button out of range");
            return true;
        case InputKind::kReleaseAllKeys:
        case InputKind::kQuit:
            return true;
    }
    return true;
}

bool ReadSettings(Reader* in, Replay* replay) {
    MachineConfig& config = replay->config;
    in->part = "the machine's settings";
    uint8_t hardware;
    if (!in->U32(&config.time_of_day_seconds) || !in->U8(&hardware) ||
        !in->U16(&config.sound_card.port) || !in->U8(&config.sound_card.irq) ||
        !in->U8(&config.sound_card.dma) || !in->U32(&config.heap_limit) ||
        !in->U8(&config.windows_multiplex_al)) {
        return false;
    }
    // Seconds into a day run from 0 to 86399.
    if (config.time_of_day_seconds >= kSecondsPerDay) return in->Fail("a seed past the day");
    if (hardware & ~(kHasVga | kHasMouse | kHasSoundCard)) return in->Fail("unknown hardware");
    config.has_vga = (hardware & kHasVga) != 0;
    config.has_mouse = (hardware & kHasMouse) != 0;
    config.sound_card.present = (hardware & kHasSoundCard) != 0;
    in->part = "the environment";
    uint8_t count;
    if (!in->U8(&count)) return false;
    if (count > kMaxReplayEnvironment) return in->Fail("too many variables");
    config.environment.clear();
    for (uint8_t i = 0; i < count; ++i) {
        std::string name, value;
        if (!in->Str16(&name) || !in->Str16(&value)) return false;
        // A name ends at its "=" in an environment entry, and a NUL ends the whole entry, so
        // neither could be given to the program unchanged.
        if (name.empty() || name.find('=') != std::string::npos ||
            name.find('\0') != std::string::npos || value.find('\0') != std::string::npos) {
            return in->Fail("a variable that cannot be");
        }
        config.environment.emplace_back(name, value);
    }
    in->part = "the score file";
    uint8_t present;
    uint16_t size;
    if (!in->U8(&present) || !in->U16(&size)) return false;
    // An absent score file must have size 0; a present one may be empty.
    if (present > 1 || (!present && size > 0)) return in->Fail("a presence flag that cannot be");
    if (size > kMaxReplayScoreFile) return in->Fail("a file too large");
    replay->score_file_present = present != 0;
    return in->Bytes(size, &replay->score_file);
}

bool ReadInputs(Reader* in, Replay* replay) {
    in->part = "the input";
    size_t count = 0;
    // The smallest input takes 3 bytes: two one-byte deltas and the head byte.
    if (!in->Count(3, &count)) return false;
    replay->inputs.resize(count);
    RunStamp previous = {0, 0};
    for (StampedInput& input : replay->inputs) {
        if (!in->Stamp(&previous, &input.at) || !ReadInput(in, &input.event)) return false;
    }
    return true;
}

bool ReadMarks(Reader* in, Replay* replay) {
    in->part = "the game marks";
    size_t count = 0;
    // The smallest mark takes 4 bytes: two one-byte deltas, the mark and a record size of 0.
    if (!in->Count(4, &count)) return false;
    // Guarantees that marks.back() exists, here and for callers that take the end of the game from
    // it.
    if (count == 0) return in->Fail("no game marks");
    replay->marks.resize(count);
    RunStamp previous = {0, 0};
    for (ReplayMark& mark : replay->marks) {
        uint8_t size;
        if (!in->Stamp(&previous, &mark.at) || !in->U8(&mark.mark) || !in->U8(&size) ||
            !in->Bytes(size, &mark.record)) {
            return false;
        }
    }
    const RunStamp end = replay->marks.back().at;
    // Inputs are in yield order, so comparing the last one covers them all. One at the same yield
    // point as the final mark is accepted.
    if (!replay->inputs.empty() && replay->inputs.back().at.yield > end.yield) {
        return in->Fail("input after the game's end");
    }
    return true;
}

}  // namespace

// Inverting on entry undoes the inversion on return, so passing an earlier result as `crc`
// continues it: the CRC of A, then of B from there, equals that of A followed by B.
uint32_t Crc32(const uint8_t* bytes, size_t size, uint32_t crc) {
    crc = ~crc;
    for (size_t i = 0; i < size; ++i) {
        crc ^= bytes[i];
        // 0 - (crc & 1) is all ones when the low bit is set and 0 otherwise, which applies the
        // polynomial without a branch.
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (kCrcPolynomial & (0u - (crc & 1)));
    }
    return ~crc;
}

bool ReplayHasOneChangedByte(const uint8_t* bytes, size_t size) {
    if (size <= 4) return false;
    const size_t data = size - 4;
    const uint32_t stored = bytes[data] | uint32_t{bytes[data + 1]} << 8 |
                            uint32_t{bytes[data + 2]} << 16 | uint32_t{bytes[data + 3]} << 24;
    // Changing one byte of the data changes the CRC by that byte's own CRC (from 0), carried
    // through the zero bytes after it; the walk undoes one byte of that carrying at a time.
    uint32_t difference = Crc32(bytes, data) ^ stored;
    // The CRC already matches, so there is no changed byte to look for.
    if (difference == 0) return false;
    std::vector<uint8_t> mended(bytes, bytes + size);
    Replay replay;
    std::string reason;
    for (int shift = 0; shift < 32; shift += 8) {
        // A difference confined to one byte points at the stored CRC. For 00002A00h the shift is
        // 8, and the second CRC byte is put back by XOR with 2Ah.
        if ((difference & ~(0xFFu << shift)) != 0) continue;
        // A byte of the CRC itself.
        const size_t at = data + static_cast<size_t>(shift / 8);
        mended[at] = static_cast<uint8_t>(mended[at] ^ (difference >> shift));
        return DecodeReplay(mended.data(), size, &replay, &reason) && replay.intact;
    }
    for (size_t after = 0; after < data; ++after) {
        // Runs the eight steps of Crc32 backwards. The polynomial has its top bit set, so a set
        // top bit shows that a step applied it: EDB88320h goes back to 1, the value that produced
        // it.
        for (int bit = 0; bit < 8; ++bit) {
            difference = (difference & 0x80000000u) ? ((difference ^ kCrcPolynomial) << 1) | 1
                                                    : difference << 1;
        }
        // Once its own steps are undone, a changed byte leaves its difference in the low eight
        // bits alone; anything larger rules this position out.
        if (difference == 0 || difference > 0xFF) continue;
        // `after` counts the data bytes behind the candidate: 0 is the last data byte, data - 1
        // the first byte of the file.
        const size_t at = data - 1 - after;
        mended[at] = static_cast<uint8_t>(mended[at] ^ difference);
        // A fitting difference can turn up at a wrong position by chance, so the repaired copy
        // must also decode in full.
        if (DecodeReplay(mended.data(), size, &replay, &reason) && replay.intact) return true;
        // Restores the byte, so the next candidate is tried with one change and not two.
        mended[at] = bytes[at];
    }
    return false;
}

// Chains the mode, the shown page and the palette into one CRC. The order is part of the result,
// and the result is stored in replay files, so changing it would stop older recordings from
// matching.
uint32_t DisplayCheck(const DisplaySnapshot& snapshot) {
    const uint8_t mode = static_cast<uint8_t>(snapshot.mode);
    uint32_t crc = Crc32(&mode, 1);
    if (snapshot.mode == DisplayMode::kGraphics) {
        crc = Crc32(snapshot.pixels, sizeof snapshot.pixels, crc);
    } else {
        crc = Crc32(snapshot.text, sizeof snapshot.text, crc);
    }
    return Crc32(snapshot.palette, sizeof snapshot.palette, crc);
}

std::vector<uint8_t> EncodeReplay(const Replay& replay) {
    Writer out;
    out.Bytes(kMagic, sizeof kMagic);
    out.U16(kReplayFormat);
    out.Str8(replay.program);
    out.Str8(replay.host);
    out.U64(replay.recorded);
    WriteSettings(&out, replay);
    out.Var(replay.inputs.size());
    RunStamp previous = {0, 0};
    for (const StampedInput& input : replay.inputs) {
        out.Stamp(input.at, &previous);
        WriteInput(&out, input.event);
    }
    out.Var(replay.marks.size());
    // Marks are a list of their own, so their deltas start from zero again and not from the last
    // input.
    previous = {0, 0};
    for (const ReplayMark& mark : replay.marks) {
        out.Stamp(mark.at, &previous);
        out.U8(mark.mark);
        const size_t size = mark.record.size() < 255 ? mark.record.size() : 255;
        out.U8(static_cast<uint8_t>(size));
        out.Bytes(mark.record.data(), size);
    }
    out.U32(replay.final_display);
    // The CRC is computed before U32 appends it, so it covers everything written so far but not
    // itself.
    out.U32(Crc32(out.bytes.data(), out.bytes.size()));
    return out.bytes;
}

// Works on the raw bytes without decoding them, so it can also be asked about a file DecodeReplay
// refused.
bool ReplayCrcMatches(const uint8_t* bytes, size_t size) {
    if (size < 4) return false;
    const uint32_t stored = bytes[size - 4] | uint32_t{bytes[size - 3]} << 8 |
                            uint32_t{bytes[size - 2]} << 16 | uint32_t{bytes[size - 1]} << 24;
    return stored == Crc32(bytes, size - 4);
}

bool DecodeReplay(const uint8_t* bytes, size_t size, Replay* replay, std::string* reason,
                  ReplayProblem* problem) {
    ReplayProblem ignored;
    if (problem == nullptr) problem = &ignored;
    *problem = ReplayProblem::kNotReplay;
    Reader in{bytes, size, 0, "the header", {}, false};
    *replay = Replay{};
    // The caller's replay has just been reset, so nothing from an earlier read remains. After a
    // failure it may hold the parts read before the error.
    uint16_t format = 0;
    if (size > kMaxReplayBytes) {
        *reason = "larger than " + std::to_string(kMaxReplayBytes / (1024 * 1024)) + " MiB";
        return false;
    }
    if (size < sizeof kMagic || std::vector<uint8_t>(bytes, bytes + sizeof kMagic) !=
                                    std::vector<uint8_t>(kMagic, kMagic + sizeof kMagic)) {
        *reason = "not a KWADOX2 replay";
        return false;
    }
    in.at = sizeof kMagic;
    // `problem` is still kNotReplay here: a file that ends inside the format number is not counted
    // as cut short.
    if (!in.U16(&format)) {
        *reason = in.error;
        return false;
    }
    if (format != kReplayFormat) {
        *reason = "a replay of format " + std::to_string(format) + "; this program reads format " +
                  std::to_string(kReplayFormat);
        return false;
    }
    uint32_t display = 0;
    uint32_t crc = 0;
    // Each step starts where the one before it stopped, so && must end the chain at the first
    // failure. The comma names the part before its first read.
    const bool read = in.Str8(&replay->program) && in.Str8(&replay->host) &&
                      in.U64(&replay->recorded) && ReadSettings(&in, replay) &&
                      ReadInputs(&in, replay) && ReadMarks(&in, replay) &&
                      (in.part = "the end", in.U32(&display)) && in.U32(&crc);
    if (!read) {
        *reason = in.error;
        *problem = in.cut_short ? ReplayProblem::kCutShort : ReplayProblem::kMalformed;
        return false;
    }
    // The CRC is the last field, so a replay ends exactly here.
    if (in.at != size) {
        *reason = std::to_string(size - in.at) + " bytes after the end";
        *problem = ReplayProblem::kCutShort;
        return false;
    }
    replay->final_display = display;
    // A mismatch is recorded and not refused, so callers have to look at `intact` themselves. The
    // last four bytes are the CRC just read, hence size - 4.
    replay->intact = crc == Crc32(bytes, size - 4);
    *problem = ReplayProblem::kNone;
    return true;
}
