#pragma once

#include <QtGlobal>

// What the data module does to the current open booking on behalf of a window.
enum TDBOperation : quint8
{
    dboEdit,
    dboPost,
    dboDelete
};
