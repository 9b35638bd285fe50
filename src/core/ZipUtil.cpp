/*
 * Packs bytes into frames, a little-endian length followed by a BZip2 stream, and unpacks them
 * again. FrameWriter and FrameReader each own a codec stream and work piece by piece: construct,
 * then Write or ReadInto, then Finish, and for the writer Take. The first failure is logged and
 * kept in error(), and later reads, writes and Finish calls return false. The whole-buffer methods
 * drive these classes in one go, while the coroutines handle one slice per game frame. Reading is
 * bounded by a cap for the kind of content, and decoded level data ends up in GameDataManager.
 */
#include "core/ZipUtil.h"

#include <bzlib.h>

#include <algorithm>
#include <optional>
#include <string_view>
#include <utility>

#include "core/GameDataManager.h"
#include "core/NumberText.h"
#include "core/records/LevelRecords.h"
#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/Settings.h"
#include "engine/StringFormat.h"
#include "engine/Time.h"

namespace {

using Bytes = ZipUtil::Bytes;

// Output grows by at most this much at a time, so what gets allocated follows what the
// stream really yields, never what the length field claims.
constexpr std::size_t kGrowStep = std::size_t{1} << 20;

// Logs the message and returns it with its prefix, so a result can carry the same text without
// logging it again.
std::string Fail(std::string message) {
    message.insert(0, "[ZipUtil] ");
    engine::Debug::LogError(message);
    return message;
}

std::string CodecError(int rc) {
    switch (rc) {
    case BZ_DATA_ERROR: return "corrupt compressed data (bad block or stream checksum)";
    case BZ_DATA_ERROR_MAGIC: return "not a BZip2 stream";
    case BZ_MEM_ERROR: return "out of memory in the codec";
    case BZ_PARAM_ERROR: return "codec parameter error";
    case BZ_SEQUENCE_ERROR: return "codec call out of sequence";
    default: return "codec error " + std::to_string(rc);
    }
}

// Lowest byte first, whatever the machine's own byte order: 1000 is 0x3E8 and is written as E8 03
// 00 00.
void PutLength(Bytes& out, std::int32_t length) {
    const auto bits = static_cast<std::uint32_t>(length);
    for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<std::uint8_t>(bits >> shift));
}

// The caller must have checked that the length field is there. Four bytes of FF give -1, which the
// reader's constructor refuses.
std::int32_t GetLength(std::span<const std::uint8_t> frame) {
    std::uint32_t bits = 0;
    // Widened to unsigned before the shift, since a byte of 0x80 or more moved up 24 bits does not
    // fit a signed int.
    for (std::size_t i = 0; i < ZipUtil::kLengthFieldBytes; ++i) bits |= std::uint32_t{frame[i]} << (8 * i);
    return static_cast<std::int32_t>(bits);
}

// Reads one frame: the length field, then exactly that many bytes from the codec, then
// the end of the stream and of the input. Each step either succeeds or leaves error().
// Not movable: the codec keeps a pointer to its own stream record.
class FrameReader {
public:
    // maxBytes caps the declared length: nothing above it is decoded or allocated.
    FrameReader(std::span<const std::uint8_t> frame, std::size_t maxBytes) : max_(maxBytes) {
        if (frame.size() < ZipUtil::kLengthFieldBytes) {
            error_ = Fail("input of " + std::to_string(frame.size()) + " bytes has no length field");
            return;
        }
        const std::int32_t declared = GetLength(frame);
        const std::size_t cap = std::min<std::size_t>(maxBytes, ZipUtil::kMaxDeclaredLength);
        if (declared < 0 || static_cast<std::size_t>(declared) > cap) {
            error_ = Fail("declared length " + std::to_string(declared) + " is outside 0.." + std::to_string(cap));
            return;
        }
        // Zero is a valid length: ReadInto then has nothing to do, and Finish checks that the
        // stream is empty too.
        declared_ = static_cast<std::size_t>(declared);
        const std::span<const std::uint8_t> body = frame.subspan(ZipUtil::kLengthFieldBytes);
        // The codec counts its input in an unsigned int, so the size is bounded before it is
        // narrowed to that type.
        if (body.size() > ZipUtil::kMaxDeclaredLength) {
            error_ = Fail("compressed stream of " + std::to_string(body.size()) + " bytes is too large");
            return;
        }
        const int rc = BZ2_bzDecompressInit(&stream_, 0, 0);
        if (rc != BZ_OK) {
            error_ = Fail(CodecError(rc));
            return;
        }
        // Set only after a successful init, so the destructor closes just a stream that was really
        // opened.
        open_ = true;
        // The codec takes a non-const pointer but only reads the input.
        stream_.next_in = const_cast<char*>(reinterpret_cast<const char*>(body.data()));
        // The input is not copied: the caller's buffer must stay alive and unmoved as long as the
        // reader is used.
        stream_.avail_in = static_cast<unsigned>(body.size());
    }
    ~FrameReader() {
        if (open_) BZ2_bzDecompressEnd(&stream_);
    }
    FrameReader(const FrameReader&) = delete;
    FrameReader& operator=(const FrameReader&) = delete;

    bool ok() const { return error_.empty(); }
    const std::string& error() const { return error_; }
    std::size_t declaredLength() const { return declared_; }
    std::size_t maxBytes() const { return max_; }

    // Appends exactly `count` more bytes of the declared length to `out`.
    bool ReadInto(Bytes& out, std::size_t count) {
        if (!ok()) return false;
        // delivered_ never exceeds declared_, so the subtraction cannot wrap. With 100 declared
        // and 60 delivered, a request for 50 is refused because 40 are left.
        if (count > declared_ - delivered_) return SetError("read past the declared length");
        while (count > 0) {
            const std::size_t step = std::min(count, kGrowStep);
            const std::size_t at = out.size();
            out.resize(at + step);
            if (!Decode(out.data() + at, step)) {
                // Drops only the failed step. Bytes from earlier steps stay in `out`, so its
                // content is incomplete after a false return.
                out.resize(at);
                return false;
            }
            count -= step;
        }
        return true;
    }

    // After the declared bytes the stream must end, and the input with it.
    bool Finish() {
        if (!ok()) return false;
        if (delivered_ != declared_) return SetError("frame closed before its declared length was read");
        // The last data byte can come out before the codec has reported the end of the stream.
        // Probing with room for one byte lets it read on through the end marker and checksum, and
        // a filled probe reveals surplus data.
        while (!ended_) {
            char probe = 0;
            stream_.next_out = &probe;
            stream_.avail_out = 1;
            const unsigned inBefore = stream_.avail_in;
            const int rc = BZ2_bzDecompress(&stream_);
            // A filled probe is a failure either way. If the stream ended with that byte there is
            // nothing more to decode; otherwise MoreThanDeclared reads on to find the fitting
            // message.
            if (stream_.avail_out == 0) return SetError(rc == BZ_STREAM_END ? MoreThanDeclaredText() : MoreThanDeclared());
            if (rc == BZ_STREAM_END) {
                ended_ = true;
            } else if (rc != BZ_OK) {
                return SetError(CodecError(rc));
            } else if (stream_.avail_in == inBefore) {
                // No output and no input taken: another call would do the same, so stopping here
                // prevents an endless loop.
                return SetError("stream is cut short after its last byte of data");
            }
        }
        // Bytes behind a complete stream fail the frame even though its data decoded correctly.
        if (stream_.avail_in != 0)
            return SetError(std::to_string(stream_.avail_in) + " stray bytes after the compressed stream");
        return true;
    }

private:
    // A stream that goes on past its declared length is either damaged (the length field or a
    // block) or a valid stream of more bytes. Decoding on, up to the cap, tells which: damage
    // fails a block or stream checksum.
    std::string MoreThanDeclaredText() const {
        return "stream holds more than the declared " + std::to_string(declared_) + " bytes";
    }

    std::string MoreThanDeclared() {
        const std::string more = MoreThanDeclaredText();
        std::size_t budget = max_ > declared_ ? max_ - declared_ : 0;
        // One byte larger than the budget, so that an overrun can show. With a cap of 1000 and 600
        // declared, the budget is 400 and the buffer 401. The output is thrown away, so the same
        // buffer serves every round.
        std::vector<char> scratch(std::min<std::size_t>(budget, kGrowStep) + 1);
        for (;;) {
            stream_.next_out = scratch.data();
            stream_.avail_out = static_cast<unsigned>(scratch.size());
            const unsigned inBefore = stream_.avail_in;
            const int rc = BZ2_bzDecompress(&stream_);
            const std::size_t produced = scratch.size() - stream_.avail_out;
            if (rc != BZ_OK && rc != BZ_STREAM_END) return CodecError(rc);
            if (rc == BZ_STREAM_END) {
                ended_ = true;
                return more;
            }
            if (produced == 0 && stream_.avail_in == inBefore)
                return "corrupt compressed data: the stream runs past its declared length, then stops short";
            if (produced > budget) return more + ", past the limit of " + std::to_string(max_);
            // Cannot wrap, as a larger `produced` has just returned.
            budget -= produced;
        }
    }

    // Fills exactly `count` bytes or sets the error. The codec may need several calls for that, as
    // it can return before the output is full.
    bool Decode(std::uint8_t* to, std::size_t count) {
        stream_.next_out = reinterpret_cast<char*>(to);
        stream_.avail_out = static_cast<unsigned>(count);
        while (stream_.avail_out > 0) {
            // The codec must not be called again after its end of stream; the shortfall is
            // reported below.
            if (ended_) break;
            const unsigned inBefore = stream_.avail_in;
            const unsigned outBefore = stream_.avail_out;
            const int rc = BZ2_bzDecompress(&stream_);
            if (rc == BZ_STREAM_END) {
                // If the end comes together with the last wanted byte, this is still a success,
                // and Finish then needs no probe.
                ended_ = true;
            } else if (rc != BZ_OK) {
                return SetError(CodecError(rc));
            } else if (stream_.avail_out == outBefore && (inBefore == 0 || stream_.avail_in == inBefore)) {
                // Nothing came out and the codec wants input there is none of: cut short.
                break;
            }
        }
        const std::size_t produced = count - stream_.avail_out;
        // Counted before the check, so the message tells how far the data went: a stream giving
        // 320 bytes of 500 reports 320.
        delivered_ += produced;
        if (produced < count)
            return SetError("stream ends after " + std::to_string(delivered_) + " of the declared " +
                            std::to_string(declared_) + " bytes");
        return true;
    }

    // Returns false so that a failing step can log, record and return in one statement. The codec
    // stays open until the destructor.
    bool SetError(std::string message) {
        error_ = Fail(std::move(message));
        return false;
    }

    // Zeroed, so the codec finds no allocator functions and uses its own defaults.
    bz_stream stream_{};
    bool open_ = false;
    bool ended_ = false;
    std::size_t max_ = 0;
    std::size_t declared_ = 0;
    std::size_t delivered_ = 0;
    // Empty means no error so far; the prefix added by Fail keeps a recorded message from being
    // empty.
    std::string error_;
};

// Builds one frame in memory: the length field, then the codec stream of what is written.
class FrameWriter {
public:
    // The length is written before any data is seen, so the Write calls must add up to exactly
    // totalLength. FrameReader rejects a frame where they do not.
    FrameWriter(std::size_t totalLength, int blockSize) {
        if (blockSize < 1 || blockSize > 9) {
            error_ = Fail("block size " + std::to_string(blockSize) + " is outside 1..9");
            return;
        }
        if (totalLength > static_cast<std::size_t>(ZipUtil::kMaxDeclaredLength)) {
            error_ = Fail("buffer of " + std::to_string(totalLength) + " bytes is above the limit of " +
                          std::to_string(ZipUtil::kMaxDeclaredLength));
            return;
        }
        // The last 0 selects the library's default work factor.
        const int rc = BZ2_bzCompressInit(&stream_, blockSize, 0, 0);
        if (rc != BZ_OK) {
            error_ = Fail(CodecError(rc));
            return;
        }
        open_ = true;
        // Only an estimate to save reallocations, an eighth of the input plus some room; Step
        // enlarges the buffer when the data compresses less well.
        out_.reserve(ZipUtil::kLengthFieldBytes + totalLength / 8 + 1024);
        PutLength(out_, static_cast<std::int32_t>(totalLength));
        used_ = out_.size();
    }
    ~FrameWriter() {
        if (open_) BZ2_bzCompressEnd(&stream_);
    }
    FrameWriter(const FrameWriter&) = delete;
    FrameWriter& operator=(const FrameWriter&) = delete;

    bool ok() const { return error_.empty(); }
    const std::string& error() const { return error_; }

    // May be called repeatedly, each call continuing the same stream. Empty data makes no codec
    // call, which matters because BZ_RUN without input is answered with an error. CoCompressFile
    // relies on this when no tail is left.
    bool Write(std::span<const std::uint8_t> data) {
        if (!ok()) return false;
        stream_.next_in = const_cast<char*>(reinterpret_cast<const char*>(data.data()));
        stream_.avail_in = static_cast<unsigned>(data.size());
        while (stream_.avail_in > 0)
            if (!Step(BZ_RUN, BZ_RUN_OK)) return false;
        return true;
    }

    // Flushes the last block and the end-of-stream marker; the frame is then complete.
    bool Finish() {
        if (!ok()) return false;
        // One call may not have room for all pending output, so finishing repeats until the codec
        // reports the end of the stream.
        while (!finished_)
            if (!Step(BZ_FINISH, BZ_FINISH_OK)) return false;
        // Step leaves unused room at the end of the buffer, which must not become part of the
        // frame.
        out_.resize(used_);
        return true;
    }

    // Meant for after a successful Finish; it moves the buffer out, so the frame can be taken
    // once.
    Bytes Take() { return std::move(out_); }

private:
    // Makes one codec call with at least 64 KiB of output room. progressCode is what the codec
    // returns when the action went well but is not at the stream's end.
    bool Step(int action, int progressCode) {
        constexpr std::size_t kChunk = 64 * 1024;
        // With 90,000 of 100,000 bytes used, the 10,000 left are too few, so the buffer grows to
        // 155,536. Growing may move it, hence the output pointer is set anew on each call.
        if (out_.size() - used_ < kChunk) out_.resize(used_ + kChunk);
        stream_.next_out = reinterpret_cast<char*>(out_.data() + used_);
        stream_.avail_out = static_cast<unsigned>(out_.size() - used_);
        const unsigned before = stream_.avail_out;
        const int rc = BZ2_bzCompress(&stream_, action);
        used_ += before - stream_.avail_out;
        if (rc == BZ_STREAM_END) {
            finished_ = true;
            return true;
        }
        if (rc == progressCode) return true;
        error_ = Fail(CodecError(rc));
        return false;
    }

    bz_stream stream_{};
    bool open_ = false;
    bool finished_ = false;
    Bytes out_;
    // Bytes of out_ that hold real output; the rest is room for the codec.
    std::size_t used_ = 0;
    std::string error_;
};

// A view, valid only while `bytes` lives and is not changed.
std::string_view AsText(const Bytes& bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

} // namespace

engine::BytesResult ZipUtil::CompressBytes(std::span<const std::uint8_t> data, int blockSize) {
    FrameWriter writer(data.size(), blockSize);
    // A failed constructor needs no check of its own, since Write returns false once an error is
    // set.
    if (!writer.Write(data) || !writer.Finish()) return engine::BytesResult::Fail(writer.error());
    return engine::BytesResult::Ok(writer.Take());
}

engine::FileStatus ZipUtil::CompressBytesToFile(std::span<const std::uint8_t> data, const std::string& fileName,
                                                int blockSize) {
    engine::BytesResult frame = CompressBytes(data, blockSize);
    // A failed compression returns before the file is touched.
    if (!frame) return engine::FileStatus::Fail(frame.error());
    return engine::FileSystem::WriteAllBytes(fileName, frame.value());
}

std::size_t ZipUtil::MaxDecompressedBytes(Content content) {
    const bool levels = content == Content::LevelData;
    const std::size_t fallback = levels ? kDefaultLevelDataCap : kDefaultStateCacheCap;
    const std::string text = engine::Settings::Get(levels ? kLevelDataCapSetting : kStateCacheCapSetting);
    // An unset setting falls back silently, while an unusable one such as "0" or "-5" also logs a
    // warning.
    if (text.empty()) return fallback;
    const std::optional<int> bytes = NumberText::ParseInt(text);
    if (!bytes || *bytes <= 0 || static_cast<std::size_t>(*bytes) > kMaxContentCap) {
        engine::Debug::LogWarning(engine::Format("[ZipUtil] setting {0} is not a byte count in 1..{1}; using {2}",
                                                 levels ? kLevelDataCapSetting : kStateCacheCapSetting,
                                                 kMaxContentCap, fallback));
        return fallback;
    }
    return static_cast<std::size_t>(*bytes);
}

engine::BytesResult ZipUtil::DecompressBytes(std::span<const std::uint8_t> data, std::size_t maxBytes) {
    FrameReader reader(data, maxBytes);
    Bytes out;
    // A rejected header is caught here too, because ReadInto fails at once when the constructor
    // left an error.
    if (!reader.ReadInto(out, reader.declaredLength()) || !reader.Finish())
        return engine::BytesResult::Fail(reader.error());
    return engine::BytesResult::Ok(std::move(out));
}

engine::BytesResult ZipUtil::DecompressBytes(std::span<const std::uint8_t> data, Content content) {
    return DecompressBytes(data, MaxDecompressedBytes(content));
}

engine::BytesResult ZipUtil::DecompressBytesFromFile(const std::string& zipFileName, Content content) {
    engine::FileResult<std::uintmax_t> length = engine::FileSystem::Length(zipFileName);
    if (!length) return engine::BytesResult::Fail(length.error());
    // The compressed form is never larger than what it decompresses to by more than the
    // codec's own overhead, so this bounds the read before anything is allocated.
    const std::size_t cap = MaxDecompressedBytes(content);
    // With a cap of 8,000,000 bytes, a file may hold up to 9,001,024 bytes besides its length
    // field.
    if (length.value() > kLengthFieldBytes + cap + cap / 8 + 1024)
        return engine::BytesResult::Fail(Fail(engine::FileSystem::PrintableName(zipFileName) + " is too large (" +
                                              std::to_string(length.value()) + " bytes)"));
    engine::BytesResult file = engine::FileSystem::ReadAllBytes(zipFileName);
    if (!file) return file;
    // The same cap then limits the declared length, since a small file can still expand to a great
    // deal.
    return DecompressBytes(file.value(), cap);
}

// Kept across scene changes, as a decode spread over many frames ends when its object is
// destroyed.
void ZipUtil::Awake() { engine::DontDestroyOnLoad(gameObject()); }

engine::RoutineHandle ZipUtil::AsyncLoadFileData(Bytes data) {
    return StartCoroutine(CoDecompressBytes(std::move(data)));
}

engine::Routine ZipUtil::CoDecompressBytes(Bytes data) {
    engine::Debug::Log(engine::Format("DecompressBytesFromFile start : {0}", engine::Time::realtimeSinceStartup()));
    // Abandoned part-way (the object destroyed), the frame's locals close the codec and
    // nothing is handed over.
    FrameReader reader(data, MaxDecompressedBytes(Content::LevelData));
    // The reader has already logged the reason, here and at the exits below.
    if (!reader.ok()) co_return;
    const std::size_t size = reader.declaredLength();
    Bytes text;
    // A length of two and a half slices runs two rounds with a wait after each and leaves the half
    // for after the loop. A text shorter than one slice is decoded without waiting.
    for (std::size_t slice = 0; slice < size / kDecodeSliceBytes; ++slice) {
        if (!reader.ReadInto(text, kDecodeSliceBytes)) co_return;
        co_await engine::NextFrame{};
    }
    // The remainder may be zero; Finish still has to run, because it checks the end of the stream
    // and the stream checksum.
    if (!reader.ReadInto(text, size % kDecodeSliceBytes) || !reader.Finish()) co_return;

    // Parsed only after Finish has accepted the whole stream. The view points into `text`, which
    // stays alive in this coroutine.
    engine::JsonResult<GameLevelDataContainer> levels =
        GameLevelDataContainer::FromArrayText(AsText(text), engine::JsonBudget::ForBytes(reader.maxBytes()));
    if (!levels) {
        Fail("level data: " + levels.error());
        // Leaving here keeps whatever level data was set before.
        co_return;
    }
    GameDataManager::SetLevelData(std::move(levels).value());
    engine::Debug::Log(engine::Format("DecompressBytesFromFile end : {0}", engine::Time::realtimeSinceStartup()));
}

// Both arguments are taken by value, because the coroutine outlives the call that starts it and
// references could dangle between frames.
engine::Routine ZipUtil::CoCompressFile(Bytes data, std::string fileName) {
    FrameWriter writer(data.size(), kTimedCompressBlockSize);
    const std::span<const std::uint8_t> all(data);
    const std::size_t fullSlices = all.size() / kCompressSliceBytes;
    for (std::size_t slice = 0; slice < fullSlices; ++slice) {
        if (!writer.Write(all.subspan(slice * kCompressSliceBytes, kCompressSliceBytes))) co_return;
        co_await engine::NextFrame{};
    }
    // Writes the tail after the last full slice, possibly empty. For data shorter than one slice,
    // this is also where a constructor error first shows.
    if (!writer.Write(all.subspan(fullSlices * kCompressSliceBytes)) || !writer.Finish()) co_return;
    // The file is written in one step at the end, so a coroutine abandoned earlier leaves it
    // untouched.
    engine::FileSystem::WriteAllBytes(fileName, writer.Take());
}
