#pragma once

namespace vorn::test {

// Makes downloads meet a file system that refuses nameless files, answering `error` where
// open(2) would make one; RefuseNamelessFiles(0) lets them be made again.
void RefuseNamelessFiles(int error);

// Refuses nameless files for as long as it lives.
class NamelessFilesRefused {
public:
    explicit NamelessFilesRefused(int error) { RefuseNamelessFiles(error); }
    NamelessFilesRefused(const NamelessFilesRefused&) = delete;
    NamelessFilesRefused& operator=(const NamelessFilesRefused&) = delete;
    ~NamelessFilesRefused() { RefuseNamelessFiles(0); }
};

}  // namespace vorn::test
