#pragma once

namespace Quarn {
namespace Core {
namespace Align {

enum EVAlign
{
    eTop = 0,
    eVCenter = 1,
    eBottom = 2,
};

enum EHAlign
{
    eLeft = 0,
    eHCenter = 1,
    eRight = 2,
};

}  // namespace Align
}  // namespace Core
}  // namespace Quarn
