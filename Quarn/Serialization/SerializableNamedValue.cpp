#include "Quarn/Serialization/SerializableNamedValue.h"

namespace Quarn
{
namespace Serialization
{
namespace Private
{

void TakeText(char* text, std::string& into)
{
	into = text != nullptr ? text : "";
	delete[] text;
}

} // namespace Private
} // namespace Serialization
} // namespace Quarn
