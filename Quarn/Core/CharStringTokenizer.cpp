#include "Quarn/Core/CharStringTokenizer.h"

namespace Quarn {
namespace Core {

CCharStringTokenizer::CCharStringTokenizer(const CCharString& source, char separator)
    : source(&source), separator(separator), position(0), direction(0), atEnd(false)
{}

void CCharStringTokenizer::SetEnd()
{
    direction = 0;
    Assign("", true);
    atEnd = true;
    position = source->GetLength() + 1;
}

void CCharStringTokenizer::First()
{
    if (source->GetLength() == 0)
    {
        SetEnd();
        return;
    }
    direction = 1;
    position = 0;
    atEnd = false;
    Assign("", true);
    // A leading separator: the first field is the empty one in front of it.
    if (source->GetCString()[0] == separator)
        return;
    position = -1;
    StepForward();
}

void CCharStringTokenizer::Last()
{
    const int length = source->GetLength();
    if (length == 0)
    {
        SetEnd();
        return;
    }
    direction = -1;
    position = length;
    atEnd = false;
    Assign("", true);
    StepBackward();
}

void CCharStringTokenizer::Next()
{
    // Once past the first or last field it stays at its end until First or Last.
    if (atEnd)
        return;
    if (direction < 0)
    {
        // Turning round: the first step re-reads the current field from the other side.
        direction = 1;
        StepForward();
    }
    StepForward();
}

void CCharStringTokenizer::Previous()
{
    if (atEnd)
        return;
    if (direction > 0)
    {
        direction = -1;
        StepBackward();
    }
    StepBackward();
}

void CCharStringTokenizer::StepForward()
{
    const int length = source->GetLength();
    if (position >= length)
    {
        SetEnd();
        return;
    }
    int next = source->Find(separator, position + 1);
    if (next < 0 || next > length)
        next = length;
    source->GetSubString(position + 1, next - 1, *this);
    position = next;
}

void CCharStringTokenizer::StepBackward()
{
    if (position < 0)
    {
        SetEnd();
        return;
    }
    if (position == 0)
    {
        position = -1;
        Assign("", true);
        return;
    }
    const int previous = source->ReverseFind(separator, position - 1);
    source->GetSubString(previous + 1, position - 1, *this);
    position = previous;
}

}  // namespace Core
}  // namespace Quarn
