/*
 * Converts jobs and answers to bytes and back, with the length-prefixed field as the common
 * building block. A job is a field list whose first four entries are fixed and whose rest are
 * arguments; a frame puts a tag before one length-prefixed payload. Decoding checks each declared
 * length against the bytes left before copying. A bad field list is refused whole, while a bad
 * frame only ends the list of frames.
 */
#include "platform/ReaderProtocol.h"

#include <array>
#include <charconv>

namespace qv::ReaderProtocol {
namespace {

constexpr std::size_t lengthBytes = 4;

// Lowest byte first, whatever the machine's own byte order: 300 is written as 2C 01 00 00 in
// hexadecimal.
void appendLength(std::string& out, std::size_t length) {
    for (std::size_t byte = 0; byte < lengthBytes; ++byte) {
        out += static_cast<char>((length >> (8 * byte)) & 0xFF);
    }
}

std::optional<std::size_t> lengthAt(std::string_view bytes, std::size_t at) {
    // The first test keeps the unsigned subtraction in the second from wrapping when `at` lies
    // past the end.
    if (bytes.size() < at || bytes.size() - at < lengthBytes) return std::nullopt;
    std::size_t length = 0;
    for (std::size_t byte = 0; byte < lengthBytes; ++byte) {
        // Going through unsigned char matters where char is signed: a byte such as 0x80 would
        // otherwise extend its sign into the higher bits.
        length |= static_cast<std::size_t>(static_cast<unsigned char>(bytes[at + byte]))
                  << (8 * byte);
    }
    return length;
}

bool knownTag(char tag) {
    return tag == static_cast<char>(Tag::text) || tag == static_cast<char>(Tag::values) ||
           tag == static_cast<char>(Tag::done);
}

// The fixed fields before a job's arguments.
constexpr std::size_t jobHeaderFields = 4;

}  // namespace

std::string encodeFields(const std::vector<std::string>& fields) {
    std::string out;
    for (const std::string& field : fields) {
        appendLength(out, field.size());
        out += field;
    }
    return out;
}

std::optional<std::vector<std::string>> decodeFields(std::string_view bytes) {
    std::vector<std::string> fields;
    for (std::size_t at = 0; at < bytes.size();) {
        const std::optional<std::size_t> length = lengthAt(bytes, at);
        // A length was read, so at least four bytes remain and the subtraction cannot wrap. An
        // empty field is valid and moves on by four bytes.
        if (!length || bytes.size() - at - lengthBytes < *length) return std::nullopt;
        fields.emplace_back(bytes.substr(at + lengthBytes, *length));
        at += lengthBytes + *length;
    }
    return fields;
}

std::string encodeJob(const Job& job) {
    std::vector<std::string> fields = {job.operation, std::to_string(job.addressSpaceBytes),
                                       std::to_string(job.cpuSeconds), job.temporaryFolder};
    fields.insert(fields.end(), job.arguments.begin(), job.arguments.end());
    return encodeFields(fields);
}

std::optional<Job> decodeJob(std::string_view bytes) {
    std::optional<std::vector<std::string>> fields = decodeFields(bytes);
    if (!fields || fields->size() < jobHeaderFields) return std::nullopt;
    const std::optional<std::int64_t> addressSpace = parseInteger((*fields)[1]);
    const std::optional<std::int64_t> cpu = parseInteger((*fields)[2]);
    // The processor time must fit the 32-bit field it is cast to below; a larger number refuses
    // the job instead of being cut down.
    if (!addressSpace || *addressSpace < 0 || !cpu || *cpu < 0 || *cpu > UINT32_MAX) {
        return std::nullopt;
    }
    Job job;
    job.operation = std::move((*fields)[0]);
    job.addressSpaceBytes = static_cast<std::uint64_t>(*addressSpace);
    job.cpuSeconds = static_cast<std::uint32_t>(*cpu);
    job.temporaryFolder = std::move((*fields)[3]);
    // Exactly four fields leave the arguments empty.
    job.arguments.assign(std::make_move_iterator(fields->begin() + jobHeaderFields),
                         std::make_move_iterator(fields->end()));
    return job;
}

std::string encodeFrame(Tag tag, std::string_view payload) {
    std::string out(1, static_cast<char>(tag));
    appendLength(out, payload.size());
    out += payload;
    return out;
}

std::vector<Frame> decodeFrames(std::string_view bytes) {
    std::vector<Frame> frames;
    for (std::size_t at = 0; at < bytes.size();) {
        // Without a known tag there is no way to tell where the next frame starts, so decoding
        // stops and keeps the frames already read.
        if (!knownTag(bytes[at])) break;
        const std::optional<std::size_t> length = lengthAt(bytes, at + 1);
        if (!length || bytes.size() - at - 1 - lengthBytes < *length) break;
        frames.push_back({static_cast<Tag>(bytes[at]),
                          std::string(bytes.substr(at + 1 + lengthBytes, *length))});
        at += 1 + lengthBytes + *length;
    }
    return frames;
}

std::string numberText(double value) {
    std::array<char, 64> buffer{};
    // Without a format or precision, to_chars writes the shortest text that parses back to the
    // same double, independent of the locale.
    const auto [end, error] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    return error == std::errc() ? std::string(buffer.data(), end) : std::string();
}

std::optional<double> parseNumber(std::string_view text) {
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Both tests are needed: from_chars accepts a leading number and stops, so "12px" gives no
    // error but leaves `end` short of the text's end.
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

std::optional<std::int64_t> parseInteger(std::string_view text) {
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

}  // namespace qv::ReaderProtocol
