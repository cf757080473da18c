#pragma once
// The busy indicator of the info panel: a bar whose attribute "step" names the frame the style
// sheet shows ("S0" to "S11"). It turns only while spinning, driven by the wizard's timer (it
// has no timer of its own): every second call moves it one frame on, so at the window's 40 ms
// tick a full turn of twelve frames takes 960 ms.

#include "zwl/widgets/Bar.h"

#include <cstdint>

namespace ZV {

class SpinningProgressWheel : public ZWL::Bar {
public:
    SpinningProgressWheel() = default;
    ~SpinningProgressWheel() override;

    // One call of the wizard's timer: counts it, and every second one shows the next frame.
    void onTimer() override;

    // Starting sets the counters back to the first frame.
    void setSpinning(bool spinning);
    bool isSpinning() const { return m_spinning; }
    std::uint32_t getTick() const { return m_tick; }
    std::uint32_t getStep() const { return m_step; }

private:
    bool m_spinning = false;
    std::uint32_t m_tick = 0;
    std::uint32_t m_step = 0;
};

} // namespace ZV
