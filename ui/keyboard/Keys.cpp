/*
 * Builds the two key tables behind Keys, both indexed by macOS virtual key code: one holds the UI
 * key code and one a layout-independent scan value. Fixed entries for the control, function, digit
 * and keypad keys go into both tables. The US letter and punctuation positions go into the scan
 * table only. The UI codes of keys 0 to 127 that are still empty then come from the keyboard
 * layout current at the call. init must run before macOSToUIA, which only reads the tables.
 */
#include "ui/keyboard/Keys.h"

#include "platform/carbon/keyboard/TextInputSources.h"

#include <utf8proc.h>

#include <algorithm>
#include <initializer_list>

namespace ZV::UIA::DETAIL {

u32 Keys::s_VKeyToUIA[256];
u32 Keys::s_VKeyToUIAScan[256];
bool Keys::s_bInitialized = false;

namespace {

// Pairs the nth key with the nth code in both tables; codes needs at least as many entries as
// keys, and every key must be below 256.
void fixed(std::initializer_list<u32> keys, std::initializer_list<u32> codes)
{
    auto code = codes.begin();
    for (u32 key : keys) {
        Keys::s_VKeyToUIA[key] = *code;
        Keys::s_VKeyToUIAScan[key] = *code;
        ++code;
    }
}

// Like fixed, but for the scan table alone; the UI entry stays zero for the layout pass to fill.
void scanOnly(std::initializer_list<u32> keys, std::initializer_list<u32> scans)
{
    auto scan = scans.begin();
    for (u32 key : keys)
        Keys::s_VKeyToUIAScan[key] = *scan++;
}

void storeFixedEntries()
{
    fixed({53, 51, 48, 36}, {kKeyEscape, kKeyBackspace, kKeyTab, kKeyReturn});
    fixed({117, 115, 119, 116, 121}, {kKeyDelete, kKeyHome, kKeyEnd, kKeyPageUp, kKeyPageDown});
    fixed({126, 125, 123, 124, 71}, {kKeyUp, kKeyDown, kKeyLeft, kKeyRight, kKeyClear});
    fixed({122, 120, 99, 118, 96, 97, 98, 100, 101, 109, 103, 111},
        {0x10001, 0x10002, 0x10003, 0x10004, 0x10005, 0x10006, 0x10007, 0x10008, 0x10009, 0x1000A, 0x1000B, 0x1000C});
    fixed({29, 18, 19, 20, 21, 23, 22, 26, 28, 25}, {'0', '1', '2', '3', '4', '5', '6', '7', '8', '9'});
    fixed({82, 83, 84, 85, 86, 87, 88, 89, 91, 92},
        {kKeyKeypad + '0', kKeyKeypad + '1', kKeyKeypad + '2', kKeyKeypad + '3', kKeyKeypad + '4', kKeyKeypad + '5',
            kKeyKeypad + '6', kKeyKeypad + '7', kKeyKeypad + '8', kKeyKeypad + '9'});
    // The keypad's decimal key is a comma here, not a full stop.
    fixed({65, 67, 69, 75, 78, 81, 76},
        {kKeyKeypad + 0x2C, kKeyKeypad + 0x2A, kKeyKeypad + 0x2B, kKeyKeypad + 0x2F, kKeyKeypad + 0x2D, kKeyKeypad + 0x3D,
            kKeyKeypad + kKeyReturn});
    // Scan values only, because these keys type whatever the layout puts there: key 0 scans as 'A'
    // but gets 'Q' from a French layout.
    scanOnly({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 12, 13, 14, 15, 16, 17, 31, 32, 34, 35, 37, 38, 40, 45, 46},
        {'A', 'S', 'D', 'F', 'H', 'G', 'Z', 'X', 'C', 'V', 'B', 'Q', 'W', 'E', 'R', 'Y', 'T', 'O', 'U', 'I', 'P', 'L', 'J',
            'K', 'N', 'M'});
    scanOnly({10, 24, 27, 30, 33, 39, 41, 42, 43, 44, 47, 49},
        {0x7E, 0x3D, 0x2D, 0x5D, 0x5B, 0x22, 0x3B, 0x5C, 0x2C, 0x2F, 0x2E, 0x20});
}

// The keys with characters take the layout's character, capitalised.
void storeLayoutCharacters()
{
    using namespace platform::carbon;
    TISInputSourceRef source = TISCopyCurrentKeyboardInputSource();
    UCKeyboardLayout const* layout = TISGetInputSourceProperty(source, kTISPropertyUnicodeKeyLayoutData);
    if (layout) {
        // Only keys still at zero are asked, so a fixed entry always wins over the layout.
        for (u32 key = 0; key < 128; ++key) {
            if (Keys::s_VKeyToUIA[key] != 0)
                continue;
            UniChar chars[10];
            UniCharCount length = 0;
            std::uint32_t deadKeyState = 0;
            // Asks for the unmodified character (modifier state 0), with dead keys giving their
            // own character instead of a pending state, so the French circumflex key yields '^'.
            OSStatus const status = UCKeyTranslate(layout, static_cast<std::uint16_t>(key), kUCKeyActionDisplay, 0,
                LMGetKbdType(), kUCKeyTranslateNoDeadKeysMask, &deadKeyState, 10, &length, chars);
            // Failures, results longer than one UTF-16 unit and control characters leave the code
            // at zero; an accepted character is title-cased, e.g. 'q' becomes 'Q'.
            if (status == noErr && length == 1 && chars[0] >= 0x20)
                Keys::s_VKeyToUIA[key] = static_cast<u32>(utf8proc_totitle(chars[0]));
        }
    }
    if (source)
        platform::foundation::CFRelease(source);
}

} // namespace

bool Keys::init()
{
    if (s_bInitialized)
        return true;
    // Clearing first means a repeated fill after s_bInitialized is reset starts from empty tables,
    // so no entry of an earlier layout lingers.
    std::fill(std::begin(s_VKeyToUIA), std::end(s_VKeyToUIA), 0u);
    std::fill(std::begin(s_VKeyToUIAScan), std::end(s_VKeyToUIAScan), 0u);
    storeFixedEntries();
    storeLayoutCharacters();
    s_bInitialized = true;
    return true;
}

void Keys::deInit() {}

u32 Keys::macOSToUIA(u32 virtualKey, u32& scan)
{
    // Only the low byte indexes the tables, so every virtual key stays inside them.
    scan = s_VKeyToUIAScan[virtualKey & 0xFF];
    return s_VKeyToUIA[virtualKey & 0xFF];
}

} // namespace ZV::UIA::DETAIL
