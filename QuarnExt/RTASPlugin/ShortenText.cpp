/*
 * Shortens a label to a given length. When dropping spaces is enough, the text goes to
 * RemoveSpaces, which joins the rightmost words first. Otherwise the text is split into words and
 * four passes run in turn: punctuation, vowels, doubled letters, then lowercase letters, each over
 * the words from last to first. Each pass takes the count e of characters still to remove and
 * returns what is left, so the passes stop once it reaches zero. The words are then joined without
 * spaces and cut from the end if still too long.
 */
#include "QuarnExt/RTASPlugin/ShortenText.h"

#include <string>

namespace QuarnExt {
namespace RTASPlugin {

using Quarn::Core::CCharString;

namespace {

// Classes as the C library's default locale sees single bytes, without asking the locale.
bool IsLowercase(char c)
{
    return c >= 'a' && c <= 'z';
}

bool IsRemovablePunctuation(char c)
{
    // Spaces, control bytes and 127 are not printable here. A byte above 127 never is either: it
    // is negative where char is signed and not below 127 where it is unsigned.
    const bool printable = c > ' ' && c < 127;
    const bool alphanumeric = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    return printable && !alphanumeric && c != '(' && c != ')';
}

bool IsVowel(char c)
{
    switch (c)
    {
    case 'a':
    case 'e':
    case 'i':
    case 'o':
    case 'u':
    case 'y':
        return true;
    default:
        return false;
    }
}

// Removes, from the last position down to first, the characters the test picks while e lasts.
template <class Test>
int RemoveFromEnd(CCharString& word, int e, int first, Test test)
{
    std::string text = word.GetCString();
    const std::string before = text;
    // The tests read the untouched copy, and erasing from the highest index down keeps every lower
    // index of text equal to the one in before.
    for (int i = int(before.size()) - 1; i >= first && e > 0; --i)
    {
        if (test(before, i))
        {
            text.erase(size_t(i), 1);
            --e;
        }
    }
    word = text.c_str();
    return e;
}

}  // namespace

void SplitWords(const CCharString& text, std::vector<CCharString>& out)
{
    const std::string whole = text.GetCString();
    size_t start = 0;
    while (start <= whole.size())
    {
        size_t end = whole.find(' ', start);
        if (end == std::string::npos)
            end = whole.size();
        // Runs of spaces, and spaces at either end, give no empty words.
        if (end > start)
            out.push_back(CCharString(whole.substr(start, end - start).c_str()));
        start = end + 1;
    }
}

CCharString RemoveSpaces(const CCharString& text, int maxLength)
{
    const std::string whole = text.GetCString();
    int budget = int(whole.size()) - maxLength;
    std::vector<std::string> fields;
    size_t start = 0;
    for (;;)
    {
        const size_t end = whole.find(' ', start);
        fields.push_back(whole.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    std::string result = fields.back();
    // Example: "Low Mid Gain" fitted to 11 has a budget of 1, so the gap before "Gain" is dropped
    // and the one before "Mid" is kept, giving "Low MidGain".
    for (int i = int(fields.size()) - 2; i >= 0; --i)
    {
        if (budget > 0)
        {
            --budget;
            result = fields[size_t(i)] + result;
        }
        else
        {
            result = fields[size_t(i)] + " " + result;
        }
    }
    return CCharString(result.c_str());
}

int RemovePunctuation(CCharString& word, int e)
{
    return RemoveFromEnd(word, e, 0, [](const std::string& w, int i) { return IsRemovablePunctuation(w[size_t(i)]); });
}

int RemoveVowels(CCharString& word, int e)
{
    // A one-letter word keeps its letter even when it is a vowel.
    if (word.GetLength() <= 1)
        return e;
    return RemoveFromEnd(word, e, 0, [](const std::string& w, int i) { return IsVowel(w[size_t(i)]); });
}

int RemoveDoubledLetters(CCharString& word, int e)
{
    // Starting at 1 keeps i - 1 inside the word. Since comparisons use the copy, "lll" with e of 2
    // loses both later l's and becomes "l".
    return RemoveFromEnd(word, e, 1,
                         [](const std::string& w, int i) { return w[size_t(i)] == w[size_t(i) - 1]; });
}

int RemoveLowercase(CCharString& word, int e)
{
    const std::string before = word.GetCString();
    const int length = int(before.size());
    if (length <= 1)
        return e;
    auto removable = [&](int i) {
        const char c = before[size_t(i)];
        return IsLowercase(c) || IsRemovablePunctuation(c);
    };
    // The inner positions are judged first, then the last one; the first always stays.
    std::vector<bool> keep(size_t(length), true);
    // Example: "Gain" with e of 2 loses "i" and then "a" and becomes "Gn"; with e of 3 the final
    // "n" goes too, leaving "G".
    for (int i = length - 2; i >= 1 && e > 0; --i)
    {
        if (removable(i))
        {
            keep[size_t(i)] = false;
            --e;
        }
    }
    if (e > 0 && removable(length - 1))
    {
        keep[size_t(length - 1)] = false;
        --e;
    }
    std::string result;
    for (int i = 0; i < length; ++i)
    {
        if (keep[size_t(i)])
            result += before[size_t(i)];
    }
    word = result.c_str();
    return e;
}

CCharString ShortenText(const CCharString& text, int maxLength)
{
    // A text of exactly maxLength is not returned here; it goes through RemoveSpaces with nothing
    // to remove, which gives back the same text.
    int e = text.GetLength() - maxLength;
    if (e < 0)
        return text;
    const std::string whole = text.GetCString();
    for (char c : whole)
    {
        // The words are later joined without spaces, so every space counts towards the excess
        // before any letter is touched.
        if (c == ' ')
            --e;
    }
    if (e < 1)
        return RemoveSpaces(text, maxLength);

    std::vector<CCharString> words;
    SplitWords(text, words);
    int (*const passes[])(CCharString&, int) = {RemovePunctuation, RemoveVowels, RemoveDoubledLetters,
                                                RemoveLowercase};
    for (auto pass : passes)
    {
        for (int i = int(words.size()) - 1; i >= 0 && e > 0; --i)
            e = pass(words[size_t(i)], e);
        if (e <= 0)
            break;
    }
    CCharString result;
    for (const CCharString& word : words)
        result.Append(word);
    // Whatever the passes could not remove is cut from the end, never past an empty string.
    if (e > 0)
        result.Truncate(result.GetLength() - e > 0 ? result.GetLength() - e : 0);
    return result;
}

}  // namespace RTASPlugin
}  // namespace QuarnExt
