#pragma once
// The attribute names the wizard sets and the style sheet matches, interned once.

#include "commons/symbol/Symbol.h"

namespace ZV::WizardAttributes {

zv::symbol const& icon();
zv::symbol const& background();
zv::symbol const& step();
zv::symbol const& product();
zv::symbol const& titleLength();
zv::symbol const& state();
zv::symbol const& hasFocus();

} // namespace ZV::WizardAttributes
