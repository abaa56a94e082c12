#include "engine/GenericUI.h"

void GenericUI::draw(GenericRender*) {}

void GenericUI::updateKeyRepeat() {}
