#pragma once

// The names of the view-description language: its keywords, its functions and the view classes a
// description can name. Kept apart from the language itself (ViewDescription.h), which every view
// reads its arguments with, since only this list needs to know every view class.

// Fills the registry with the language's names (at the bundle's start-up); ClearViewNames
// (ViewDescription.h) empties it.
void RegisterViewNames();
