/*
 * Swaps the function pointer PartFile uses to open nameless files for one that fails with the
 * chosen errno, keeping the original to restore.
 */
#include "nameless_files.h"

#include <cerrno>

#include "part_file.h"

namespace vorn::test {
namespace {

int refusal = 0;
int (*const realOpenNameless)(int) = detail::PartFile::OpenNameless;

int RefuseNameless(int) {
    errno = refusal;
    return -1;
}

}  // namespace

void RefuseNamelessFiles(int error) {
    refusal = error;
    detail::PartFile::OpenNameless = error == 0 ? realOpenNameless : RefuseNameless;
}

}  // namespace vorn::test
