/*
 * Turns mono float samples into a complete Ogg Vorbis stream in memory. Samples go into the Vorbis
 * analyser in blocks, come out as packets, are gathered by the Ogg stream into pages, and each
 * finished page is appended to the result. The three header packets have to go in before any
 * audio, and the encoder has to be told where the samples end so that it can close the stream.
 */
#include "tools/synth/Ogg.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cstring>

namespace synth {

namespace {

constexpr float kQuality = 0.3f; // about 64 kbit/s: plenty for mono 22 kHz
constexpr int kBlock = 1024;

// A page only points into memory the stream owns, which later calls on that stream may reuse, so
// its bytes are copied at once.
void Append(std::vector<std::uint8_t>& out, const ogg_page& page) {
    out.insert(out.end(), page.header, page.header + page.header_len);
    out.insert(out.end(), page.body, page.body + page.body_len);
}

} // namespace

std::vector<std::uint8_t> EncodeOgg(const Samples& samples, std::string_view name) {
    vorbis_info info;
    vorbis_info_init(&info);
    std::vector<std::uint8_t> out;
    // When the encoder refuses these settings the caller gets an empty vector; only the info
    // exists by now, so only it is cleared.
    if (vorbis_encode_init_vbr(&info, 1, kSampleRate, kQuality) != 0) {
        vorbis_info_clear(&info);
        return out;
    }
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_dsp_state dsp;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block block;
    vorbis_block_init(&dsp, &block);

    // Unsigned, so the hash wraps instead of overflowing; the stream serial takes the same bits.
    std::uint32_t serial = 0;
    // For "ab" this gives 97 * 31 + 98 = 3105.
    for (char c : name) serial = serial * 31u + static_cast<unsigned char>(c);
    ogg_stream_state stream;
    ogg_stream_init(&stream, static_cast<int>(serial));

    ogg_packet header, headerComment, headerCode;
    // A decoder needs these three packets first and in this order. Flushing right after them lets
    // the audio begin on a page of its own, as Vorbis in Ogg requires.
    vorbis_analysis_headerout(&dsp, &comment, &header, &headerComment, &headerCode);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &headerComment);
    ogg_stream_packetin(&stream, &headerCode);
    ogg_page page;
    while (ogg_stream_flush(&stream, &page) != 0) Append(out, page);

    std::size_t at = 0;
    bool ended = false;
    while (!ended) {
        // 2500 samples go in as 1024, 1024 and 452; the next round finds 0 left and signals the
        // end. Empty input goes straight to that signal.
        const std::size_t count = std::min<std::size_t>(kBlock, samples.size() - at);
        if (count == 0) {
            vorbis_analysis_wrote(&dsp, 0); // the end of the stream
        } else {
            float** buffer = vorbis_analysis_buffer(&dsp, kBlock);
            std::memcpy(buffer[0], samples.data() + at, count * sizeof(float));
            vorbis_analysis_wrote(&dsp, static_cast<int>(count));
            at += count;
        }
        // One block of input may yield no analysis block or several, so each level is drained
        // before more samples go in.
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&dsp, &packet) != 0) {
                ogg_stream_packetin(&stream, &packet);
                while (ogg_stream_pageout(&stream, &page) != 0) {
                    Append(out, page);
                    if (ogg_page_eos(&page)) ended = true;
                }
            }
        }
        // After the end signal no more input can come, so whatever is still held is flushed and
        // the loop stops even if no page carried the end mark.
        if (count == 0 && !ended) {
            while (ogg_stream_flush(&stream, &page) != 0) Append(out, page);
            ended = true;
        }
    }

    // The info goes last because the analysis state refers to it.
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return out;
}

} // namespace synth
