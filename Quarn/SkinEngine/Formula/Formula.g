// The formula language of skins: arithmetic, comparison and logic over numbers, names and calls,
// e.g. "pi*x/2", "min(gain, 0) - 6" or "x > 0.5 and not bypass".
//
// Token numbers are stored nowhere, but the compiler and the error messages depend on them, so
// they are pinned by FormulaTokens.tokens instead of being left to the tool's numbering.
grammar Formula;

options {
  language = C;
  output = AST;
  ASTLabelType = pANTLR3_BASE_TREE;
  tokenVocab = FormulaTokens;
}

tokens {
  PARAM;
  NEGATE;
}

@parser::members {
// Every opening parenthesis costs about ten nested rule calls of this recursive-descent parser.
// Refusing anything deeper keeps a hostile formula from exhausting the stack of whichever thread
// happens to load the skin; real formulas stay far below this.
#define FORMULA_MAX_RULE_DEPTH 400
#define FORMULA_DEPTH_ALLOWED (FOLLOWSTACK->size(FOLLOWSTACK) < FORMULA_MAX_RULE_DEPTH)
}

formula
  : logicalExpression EOF!
  ;

logicalExpression
  : andExpression (OR^ andExpression)*
  ;

andExpression
  : equalityExpression (AND^ equalityExpression)*
  ;

equalityExpression
  : relationalExpression ((EQUALS | NOTEQUALS)^ relationalExpression)*
  ;

relationalExpression
  : additiveExpression ((LTH | LTEQ | GT | GTEQ)^ additiveExpression)*
  ;

additiveExpression
  : multiplicativeExpression ((PLUS | MINUS)^ multiplicativeExpression)*
  ;

multiplicativeExpression
  : powerExpression ((MULT | DIV | MOD)^ powerExpression)*
  ;

// Left-associative like every other level: 2^3^2 is (2^3)^2.
powerExpression
  : unaryExpression (POW^ unaryExpression)*
  ;

// One prefix at most, and it takes a primary expression: -2^2 is (-2)^2.
unaryExpression
  : primaryExpression
  | NOT^ primaryExpression
  | MINUS primaryExpression -> ^(NEGATE primaryExpression)
  ;

primaryExpression
  : { FORMULA_DEPTH_ALLOWED }?=> '('! logicalExpression ')'!
  | value
  ;

value
  : STRING
  | INTEGER
  | FLOAT
  | DATETIME
  | BOOLEAN
  | call
  | parameter
  ;

call
  : IDENT '(' ({ FORMULA_DEPTH_ALLOWED }?=> logicalExpression (',' logicalExpression)*)? ')'
    -> ^(IDENT logicalExpression*)
  ;

parameter
  : IDENT -> ^(PARAM IDENT)
  ;

// The punctuation keeps the generator's own names for literal tokens, pinned by the vocabulary
// file; since the vocabulary already knows the literals, their rules must be written out here.
T__31 : '(';
T__32 : ')';
T__33 : ',';

// Strings and dates are part of the language but nothing evaluates them; quotes and escapes are
// kept as written.
STRING
  : '\'' (EscapeSequence | ~('\'' | '\\' | '\u0000'..'\u001F'))* '\''
  ;

OR        : '||' | 'or';
AND       : '&&' | 'and';
EQUALS    : '==' | '=';
NOTEQUALS : '!=' | '<>';
LTH       : '<';
LTEQ      : '<=';
GT        : '>';
GTEQ      : '>=';
PLUS      : '+';
MINUS     : '-';
MULT      : '*';
DIV       : '/';
MOD       : '%';
POW       : '^';
NOT       : '!' | 'not';

INTEGER
  : ('0'..'9')+
  ;

FLOAT
  : ('0'..'9')* '.' ('0'..'9')+
  ;

DATETIME
  : '#' (~'#')* '#'
  ;

// Keywords are lower case only and lose to a longer identifier: "order" and "true1" are names.
BOOLEAN
  : 'true'
  | 'false'
  ;

// The full stop belongs to names so that skins can write dotted object identifiers.
IDENT
  : ('a'..'z' | 'A'..'Z' | '$' | '_') ('a'..'z' | 'A'..'Z' | '0'..'9' | '$' | '_' | '.')*
  ;

fragment EscapeSequence
  : '\\' ('\'' | '\\' | 'n' | 'r' | 't' | UnicodeEscape)
  ;

fragment UnicodeEscape
  : 'u' HexDigit HexDigit HexDigit HexDigit
  ;

fragment HexDigit
  : '0'..'9' | 'a'..'f' | 'A'..'F'
  ;

WS
  : (' ' | '\t' | '\n' | '\f' | '\r') { $channel = HIDDEN; }
  ;
