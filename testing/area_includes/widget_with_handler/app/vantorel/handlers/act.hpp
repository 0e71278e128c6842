#pragma once
// A handler.
void act();
