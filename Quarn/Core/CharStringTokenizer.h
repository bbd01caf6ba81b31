#pragma once

#include "Quarn/Core/CharString.h"

namespace Quarn {
namespace Core {

// Walks the fields of a string separated by one character, forwards or backwards. A
// non-empty source with k separators has k + 1 fields, empty ones included; an empty source
// has none. The tokenizer is its current field. The source must outlive the tokenizer and
// must not change while it is walked. First or Last positions it.
class CCharStringTokenizer : public CCharString
{
public:
    CCharStringTokenizer(const CCharString& source, char separator);

    void First();
    void Last();
    void Next();
    void Previous();

    CCharString& GetField() { return *this; }
    const CCharString& GetField() const { return *this; }
    bool IsEnd() const { return atEnd; }

private:
    void SetEnd();
    void StepForward();
    void StepBackward();

    const CCharString* source;
    char separator;
    int position;
    int direction;
    bool atEnd;
};

}  // namespace Core
}  // namespace Quarn
