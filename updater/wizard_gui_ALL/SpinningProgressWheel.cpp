/*
 * Advances the busy wheel one frame on every second timer call while it spins, wrapping from S11
 * back to S0. Starting the wheel sets both counts back to zero, so the first frame change comes on
 * the second call.
 */
#include "updater/wizard_gui_ALL/SpinningProgressWheel.h"

#include "updater/wizard_gui_ALL/WizardAttributes.h"

#include "gp/string/Format.h"

namespace ZV {

SpinningProgressWheel::~SpinningProgressWheel() = default;

void SpinningProgressWheel::onTimer()
{
    if (!m_spinning)
        return;
    ++m_tick;
    if (m_tick % 2 != 0)
        return;
    m_step = (m_step + 1) % 12;
    setAttribute(WizardAttributes::step(), GP::DETAIL::BasicFormat("S%u", m_step));
}

void SpinningProgressWheel::setSpinning(bool spinning)
{
    m_spinning = spinning;
    if (spinning) {
        m_tick = 0;
        m_step = 0;
    }
}

} // namespace ZV
