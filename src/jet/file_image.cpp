/*
 * Holds the bytes of an open file: mapped read-only once it is known to be a non-empty regular
 * file, or an owned copy that takes the mapping's place.
 */
#include "jet/file_image.h"

#include "jet/messages.h"

namespace jet::detail {

FileImage::FileImage(const std::filesystem::path& path, os::File& file) : path_(path) {
    const os::FileStatus status = file.status();
    if (status.folder) throwFileError(path, "是一个文件夹，不是 Access 数据库");
    if (!status.regular) throwFileError(path, "不是普通文件，不是 Access 数据库");
    if (status.size == 0) throwFileError(path, "不是 Access 数据库：文件是空的");
    mapping_ = file.map();
    data_ = mapping_->bytes().data();
    size_ = mapping_->bytes().size();
}

void FileImage::releaseBelow(std::size_t end) const {
    if (mapping_) mapping_->releaseBelow(end);
}

std::span<std::uint8_t> FileImage::makeWritableCopy() {
    if (copy_.empty()) {
        copy_.assign(data_, data_ + size_);
        // After copying, the mapping is dropped, so releaseBelow() does nothing and bytes() reads
        // the copy.
        mapping_.reset();
        data_ = copy_.data();
    }
    return copy_;
}

}  // namespace jet::detail
