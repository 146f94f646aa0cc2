// ELF systems: the C++ library's allocation functions that the standard
// algorithms call for scratch memory (std::stable_sort's temporary buffer in
// the palette step), given by the C library, and the std::nothrow tag they
// pass, so that tilvex-pack, like tilvex, neither needs nor loads the C++
// runtime (tests/install/no_cxx_runtime_test.sh). A failed allocation gives
// null and the algorithms then sort in place; nothing else allocates with
// new. Windows links its runtime statically and builds without this file.
#include <cstdlib>
#include <new>

namespace std {
const nothrow_t nothrow{};
} // namespace std

void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    return std::malloc(size == 0 ? 1 : size);
}

void operator delete(void* memory) noexcept
{
    std::free(memory);
}

void operator delete(void* memory, std::size_t) noexcept
{
    std::free(memory);
}
