#pragma once

// Fills the screen door's table with the app's screens. Called once at
// start, before the first page shows; calling it again changes nothing.
void registerScreenFactories();
