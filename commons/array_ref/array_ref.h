#pragma once
// A pointer and an element count: a view of elements owned elsewhere.

#include <cstddef>

namespace zv {

template <typename T>
class array_ref {
public:
    constexpr array_ref() = default;
    constexpr array_ref(T* data, std::size_t size) : m_data(data), m_size(size) {}

    constexpr T* data() const { return m_data; }
    constexpr std::size_t size() const { return m_size; }
    constexpr bool empty() const { return m_size == 0; }
    constexpr T* begin() const { return m_data; }
    constexpr T* end() const { return m_data + m_size; }

private:
    T* m_data = nullptr;
    std::size_t m_size = 0;
};

} // namespace zv
