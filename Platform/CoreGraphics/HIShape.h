#pragma once

// Our stand-in for the platform's shapes: exact unions of rectangles, with intersection with a
// rectangle, offset, emptiness and bounds.

#include "Platform/CoreGraphics/CoreGraphics.h"

typedef struct HIShape* HIMutableShapeRef;
typedef const struct HIShape* HIShapeRef;

HIMutableShapeRef HIShapeCreateMutableWithRect(const CGRect* rect);
HIMutableShapeRef HIShapeCreateMutableCopy(HIShapeRef shape);
void HIShapeRelease(HIShapeRef shape);
bool HIShapeIsEmpty(HIShapeRef shape);
// Smallest rectangle holding the shape; all zeros when it is empty.
CGRect HIShapeGetBounds(HIShapeRef shape);
bool HIShapeContainsPoint(HIShapeRef shape, const CGPoint* point);
void HIShapeUnionWithRect(HIMutableShapeRef shape, const CGRect* rect);
void HIShapeIntersectWithRect(HIMutableShapeRef shape, const CGRect* rect);
void HIShapeOffset(HIMutableShapeRef shape, CGFloat dx, CGFloat dy);
