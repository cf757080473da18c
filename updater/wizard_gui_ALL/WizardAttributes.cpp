/*
 * Holds the wizard's attribute-name symbols as file-scope constants and hands them out by const
 * reference through one accessor per name. Every caller therefore shares the same interned objects
 * instead of interning its own.
 */
#include "updater/wizard_gui_ALL/WizardAttributes.h"

namespace ZV::WizardAttributes {

namespace {
// Interned by the unit's static initialiser, before the wizard exists.
zv::symbol const s_icon("icon");
zv::symbol const s_background("background");
zv::symbol const s_step("step");
zv::symbol const s_product("product");
zv::symbol const s_titleLength("titleLength");
zv::symbol const s_state("state");
zv::symbol const s_hasFocus("hasFocus");
} // namespace

// Returns a reference to the file's constant, so each call yields the same object, which lives
// until the program ends.
zv::symbol const& icon() { return s_icon; }
zv::symbol const& background() { return s_background; }
zv::symbol const& step() { return s_step; }
zv::symbol const& product() { return s_product; }
zv::symbol const& titleLength() { return s_titleLength; }
zv::symbol const& state() { return s_state; }
zv::symbol const& hasFocus() { return s_hasFocus; }

} // namespace ZV::WizardAttributes
