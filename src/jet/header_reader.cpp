/*
 * Checks that a byte image is a Jet 3 or Jet 4 database and builds a FileHeader from its first
 * page. readFileHeader tests the leading bytes and the engine name, takes version and page size
 * from the version byte, and checks the file length against that page size. It then copies page 0,
 * undoes the RC4 mask over the header area with toggleHeaderMask, and reads the header fields from
 * the copy. A non-empty password field refuses the file.
 */
#include "jet/header_reader.h"

#include <array>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "jet/byte_order.h"
#include "jet/format.h"
#include "jet/messages.h"
#include "jet/rc4.h"

namespace jet::detail {
namespace {

constexpr std::array<std::uint8_t, 4> Magic{0x00, 0x01, 0x00, 0x00};
constexpr char JetName[] = "Standard Jet DB";
constexpr char AceName[] = "Standard ACE DB";

bool anyNonZero(const std::uint8_t* p, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i)
        if (p[i] != 0) return true;
    return false;
}

}  // namespace

// RC4 only XORs a keystream, so one call both masks and unmasks. A page shorter than the masked
// area is left unchanged. The key is HeaderMaskKey's four bytes, lowest first.
void toggleHeaderMask(std::span<std::uint8_t> page0, int version) {
    const std::uint32_t length = version == 3 ? format::MaskedAreaLengthJet3 : format::MaskedAreaLengthJet4;
    if (page0.size() < format::MaskedAreaOffset + length) return;
    std::array<std::uint8_t, 4> key;
    for (int i = 0; i < 4; ++i) key[i] = std::uint8_t(format::HeaderMaskKey >> (8 * i));
    rc4Apply(key, page0.subspan(format::MaskedAreaOffset, length));
}

FileHeader readFileHeader(std::span<const std::uint8_t> file, const std::filesystem::path& path) {
    // The Jet 4 masked length is required before the version byte is read, so a Jet 3 file must
    // also reach this length.
    const std::size_t needed = format::MaskedAreaOffset + format::MaskedAreaLengthJet4;
    if (file.size() < needed || std::memcmp(file.data(), Magic.data(), Magic.size()) != 0)
        throwFileError(path, "不是 Access 数据库");
    const auto* name = reinterpret_cast<const char*>(file.data() + format::EngineNameOffset);
    // sizeof counts the closing zero, so the stored name must be followed by a zero byte to match.
    if (std::memcmp(name, AceName, sizeof AceName) == 0)
        throwFileError(path, "是 Access 2007 及以后的格式（ACCDB），只能读取 Access 97 至 2003 的文件");
    if (std::memcmp(name, JetName, sizeof JetName) != 0) throwFileError(path, "不是 Access 数据库");

    FileHeader header;
    header.versionByte = file[format::VersionOffset];
    if (header.versionByte == format::VersionJet3) {
        header.version = 3;
        header.pageSize = 2048;
    } else if (header.versionByte == format::VersionJet4) {
        header.version = 4;
        header.pageSize = 4096;
    } else {
        throwFileError(path, "的格式版本（" + std::to_string(header.versionByte) +
                                 "）不是 Jet 3 或 Jet 4，只能读取 Access 97 至 2003 的文件");
    }
    // For Jet 4, a 10240-byte file leaves 2048 bytes over a whole number of 4096-byte pages and is
    // reported as cut short.
    if (file.size() < header.pageSize || file.size() % header.pageSize != 0)
        throwCorrupt(path, "文件长度 " + std::to_string(file.size()) + " 字节不是页大小 " +
                               std::to_string(header.pageSize) + " 的整数倍，可能被截断");
    header.pageCount = std::uint32_t(file.size() / header.pageSize);

    // The mask is undone on a copy of page 0, so the caller's bytes stay unchanged.
    std::vector<std::uint8_t> page0(file.begin(), file.begin() + header.pageSize);
    toggleHeaderMask(page0, header.version);
    const std::uint8_t* p = page0.data();
    header.codePage = le16(p + format::CodePageOffset);
    header.databaseKey = le32(p + format::DatabaseKeyOffset);
    if (header.version == 3) {
        header.sortOrder = le16(p + format::SortOrderOffsetJet3);
        header.hasPassword = anyNonZero(p + format::PasswordOffset, format::PasswordLengthJet3);
    } else {
        header.sortOrder = le16(p + format::SortOrderOffsetJet4);
        header.sortVersion = p[format::SortVersionOffsetJet4];
        header.creationDate = leDouble(p + format::CreationDateOffset);
        // Jet 4 masks the password once more with the whole days of the creation date.
        std::array<std::uint8_t, 4> mask{};
        const double days = header.creationDate;
        // Only finite values inside int32 range are converted, because casting any other value is
        // undefined; those values leave the mask zero. For example, days of 36526.75 truncate
        // toward zero to 36526, which is laid out lowest byte first as AE 8E 00 00 and repeated
        // every four password bytes.
        if (std::isfinite(days) && days > -2147483648.0 && days < 2147483648.0) {
            const auto whole = std::uint32_t(std::int32_t(days));
            for (int i = 0; i < 4; ++i) mask[i] = std::uint8_t(whole >> (8 * i));
        }
        std::array<std::uint8_t, format::PasswordLengthJet4> password;
        for (std::size_t i = 0; i < password.size(); ++i)
            password[i] = p[format::PasswordOffset + i] ^ mask[i % 4];
        header.hasPassword = anyNonZero(password.data(), password.size());
    }
    if (header.hasPassword) throwFileError(path, "设有数据库密码，无法打开（不支持带密码的数据库）");
    return header;
}

}  // namespace jet::detail
