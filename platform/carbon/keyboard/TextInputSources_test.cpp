/*
 * Checks the keyboard layer against the Carbon calls it serves. It covers the evdev-to-virtual-key
 * tables, what UCKeyTranslate types on the US and French layouts, keysym-to-character conversion
 * and the refusal of null arguments. Each layout test sets its environment through ScopedEnv,
 * copies the current input source, translates keys through the translate helper and releases the
 * source with foundation::CFRelease. The ScopedEnv objects restore their variables in reverse
 * order of construction when the test ends.
 */
#include "platform/carbon/keyboard/TextInputSources.h"

#include "platform/carbon/keyboard/VirtualKeys.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>


namespace platform::carbon {
namespace {

// Sets environment variables for one test and puts the old values back.
class ScopedEnv {
public:
    // A null value unsets the variable. Any old value is saved first so the destructor can put it
    // back.
    ScopedEnv(char const* name, char const* value) : m_name(name)
    {
        if (char const* old = std::getenv(name))
            m_old = old;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    // Restores the variable as it was: set to the saved text, or unset when it had no value
    // before.
    ~ScopedEnv()
    {
        if (m_old)
            setenv(m_name.c_str(), m_old->c_str(), 1);
        else
            unsetenv(m_name.c_str());
    }

private:
    std::string m_name;
    std::optional<std::string> m_old;
};

// Translates one key press with the given modifiers into the characters it types. With the default
// kUCKeyTranslateNoDeadKeysMask, a dead key yields its own accent instead of only entering a
// dead-key state. The dead-key state starts at zero and is then dropped, so each call stands
// alone.
std::u16string translate(TISInputSourceRef source, std::uint16_t vk, std::uint32_t modifiers = 0, OptionBits options = kUCKeyTranslateNoDeadKeysMask)
{
    UniChar buffer[10];
    UniCharCount length = 0;
    std::uint32_t dead = 0;
    OSStatus const status = UCKeyTranslate(TISGetInputSourceProperty(source, kTISPropertyUnicodeKeyLayoutData), vk,
        kUCKeyActionDisplay, modifiers, LMGetKbdType(), options, &dead, 10, &length, buffer);
    EXPECT_EQ(status, noErr);
    return std::u16string(buffer, buffer + length);
}

TEST(VirtualKeys, EvdevCodesMapToApplePositions)
{
    struct Case {
        std::uint32_t evdev;
        std::uint16_t vk;
    };
    // Each pair must map both ways. Evdev 29 lands on Command, 125 on Control and 110 on Help,
    // following the header's rules for Ctrl, Super and Insert.
    Case const cases[] = {{30, kVK_ANSI_A}, {16, kVK_ANSI_Q}, {1, kVK_Escape}, {14, kVK_Delete}, {28, kVK_Return},
        {15, kVK_Tab}, {57, kVK_Space}, {59, kVK_F1}, {88, kVK_F12}, {103, kVK_UpArrow}, {110, kVK_Help},
        {111, kVK_ForwardDelete}, {83, kVK_ANSI_KeypadDecimal}, {96, kVK_ANSI_KeypadEnter}, {82, kVK_ANSI_Keypad0},
        {42, kVK_Shift}, {29, kVK_Command}, {97, kVK_RightCommand}, {125, kVK_Control}, {56, kVK_Option}, {58, kVK_CapsLock}};
    for (Case const& c : cases) {
        EXPECT_EQ(virtualKeyFromEvdev(c.evdev), c.vk) << c.evdev;
        EXPECT_EQ(evdevFromVirtualKey(c.vk), c.evdev) << c.vk;
    }
    // Evdev 0 has no entry and 100000 lies past the table. 0xFFFF lies past the reverse table, so
    // it gives 0.
    EXPECT_EQ(virtualKeyFromEvdev(0), kVirtualKeyNone);
    EXPECT_EQ(virtualKeyFromEvdev(100000), kVirtualKeyNone);
    EXPECT_EQ(evdevFromVirtualKey(0xFFFF), 0u);
}

TEST(TextInputSources, USLayoutFromTheEnvironment)
{
    // With DISPLAY unset no X server is asked, so the layout these checks expect comes from
    // XKB_DEFAULT_LAYOUT.
    ScopedEnv display("DISPLAY", nullptr);
    ScopedEnv layout("XKB_DEFAULT_LAYOUT", "us");
    TISInputSourceRef source = TISCopyCurrentKeyboardInputSource();
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(translate(source, kVK_ANSI_A), u"a");
    EXPECT_EQ(translate(source, kVK_ANSI_A, kUCModifierShift), u"A");
    EXPECT_EQ(translate(source, kVK_ANSI_1, kUCModifierShift), u"!");
    EXPECT_EQ(translate(source, kVK_ANSI_Comma), u",");
    EXPECT_EQ(translate(source, kVK_F1), u"");
    foundation::CFRelease(source);
}

TEST(TextInputSources, FrenchLayoutFromTheEnvironment)
{
    ScopedEnv display("DISPLAY", nullptr);
    ScopedEnv layout("XKB_DEFAULT_LAYOUT", "fr");
    TISInputSourceRef source = TISCopyCurrentKeyboardInputSource();
    ASSERT_NE(source, nullptr);
    // On this layout the A and Q positions swap and M's position types a comma. The unshifted
    // digit row types symbols.
    EXPECT_EQ(translate(source, kVK_ANSI_A), u"q");
    EXPECT_EQ(translate(source, kVK_ANSI_Q), u"a");
    EXPECT_EQ(translate(source, kVK_ANSI_M), u",");
    EXPECT_EQ(translate(source, kVK_ANSI_1), u"&");
    EXPECT_EQ(translate(source, kVK_ANSI_2), u"\u00e9");
    EXPECT_EQ(translate(source, kVK_ANSI_2, kUCModifierOption), u"~");
    // The circumflex key is dead: its accent without dead keys, nothing but a state with them.
    EXPECT_EQ(translate(source, kVK_ANSI_LeftBracket), u"^");
    // Length starts at 9 so the check below shows the call really wrote 0, rather than leaving the
    // variable untouched.
    UniChar buffer[4];
    UniCharCount length = 9;
    std::uint32_t dead = 0;
    // Options 0 lets dead keys act. A key-down on the circumflex key then produces no character
    // and leaves a nonzero dead-key state for the next key.
    EXPECT_EQ(UCKeyTranslate(TISGetInputSourceProperty(source, kTISPropertyUnicodeKeyLayoutData), kVK_ANSI_LeftBracket,
                  kUCKeyActionDown, 0, LMGetKbdType(), 0, &dead, 4, &length, buffer),
        noErr);
    EXPECT_EQ(length, 0u);
    EXPECT_EQ(dead, 1u);
    foundation::CFRelease(source);
}

TEST(TextInputSources, KeysymCharacters)
{
    // Keysyms in the Latin-1 range map to the same code point. Function keys have no character and
    // give 0.
    EXPECT_EQ(keysymToCharacter(0x61), 0x61u);
    EXPECT_EQ(keysymToCharacter(0xE9), 0xE9u);
    EXPECT_EQ(keysymToCharacter(0xFE52), 0x5Eu); // dead circumflex
    EXPECT_EQ(keysymToCharacter(0x20AC), 0x20ACu); // EuroSign
    EXPECT_EQ(keysymToCharacter(0xFFBE), 0u); // F1
}

TEST(TextInputSources, NullArgumentsAreRefused)
{
    UniChar buffer[2];
    UniCharCount length = 0;
    std::uint32_t dead = 0;
    EXPECT_EQ(UCKeyTranslate(nullptr, 0, kUCKeyActionDisplay, 0, 0, 0, &dead, 2, &length, buffer), paramErr);
    EXPECT_EQ(TISGetInputSourceProperty(nullptr, kTISPropertyUnicodeKeyLayoutData), nullptr);
}

} // namespace
} // namespace platform::carbon
