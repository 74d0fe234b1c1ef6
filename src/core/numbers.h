#pragma once

namespace kelvo {

// Toward zero, as the Parts' arithmetic truncates: never rounded, never floored.
constexpr int Trunc(double value) {
    return static_cast<int>(value);
}

}  // namespace kelvo
