#pragma once

#include "Quarn/Math/Function.h"
#include "Quarn/Math/ParametrizedFunction.h"

namespace Quarn {
namespace SkinEngine {

// Formula texts compiled into trees of function objects that evaluate without further parsing.
// Each entry point returns a new object that the caller owns, or null for an invalid formula: a
// null text, a syntax error, or an element the compiler does not accept (the % operator,
// strings, dates, calls with no or more than two arguments, unknown calls and names in the
// plain entry points). Lexical errors alone are reported and skipped. Texts and names are read
// during the call only; a null variable name is the empty name, which no identifier matches.

// A constant: numbers, truth values, «pi», operators and library calls.
Math::IConstant* CompileFormulaConstant(const char* formula);

// A function of the named variable.
Math::IFunction* CompileFormulaFunction(const char* formula, const char* variable);

// The same, with every other name collected for later binding: identifiers become named values,
// unknown calls of one argument named curves and of two arguments named surfaces.
Math::TIParametrizedFunction<Math::IConstant>* CompileFormulaParametrizedConstant(const char* formula);
Math::TIParametrizedFunction<Math::IFunction>* CompileFormulaParametrizedFunction(const char* formula,
                                                                                  const char* variable);
Math::TIParametrizedFunction<Math::IBinaryFunction>*
CompileFormulaParametrizedBinaryFunction(const char* formula, const char* xVariable, const char* yVariable);

}  // namespace SkinEngine
}  // namespace Quarn
