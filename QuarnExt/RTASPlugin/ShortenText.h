#pragma once

#include <vector>

#include "Quarn/Core/CharString.h"

namespace QuarnExt {
namespace RTASPlugin {

// The host shows names in fields of a few characters. A text is fitted by dropping, in this
// order, what a reader misses least: spaces, punctuation (never parentheses), lowercase vowels,
// doubled letters, lowercase letters; only then is the end cut off. Texts are ASCII; bytes above
// 127 belong to no class and stay.
Quarn::Core::CCharString ShortenText(const Quarn::Core::CCharString& text, int maxLength);

// The non-empty pieces between single spaces, appended in text order.
void SplitWords(const Quarn::Core::CCharString& text, std::vector<Quarn::Core::CCharString>& out);
// Drops the rightmost spaces until the text fits (or no space is left).
Quarn::Core::CCharString RemoveSpaces(const Quarn::Core::CCharString& text, int maxLength);

// Passes over one word: each scans the word from its end, removes characters while the excess e
// is above 0 (one per removal) and returns the excess left.
int RemovePunctuation(Quarn::Core::CCharString& word, int e);
int RemoveVowels(Quarn::Core::CCharString& word, int e);
int RemoveDoubledLetters(Quarn::Core::CCharString& word, int e);
int RemoveLowercase(Quarn::Core::CCharString& word, int e);

}  // namespace RTASPlugin
}  // namespace QuarnExt
