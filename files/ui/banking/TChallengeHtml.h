#pragma once

#include <QString>

// The challenge text of a bank as rich text that is safe to show: banks may mark it up with a few
// simple tags (bold, line breaks, lists), and everything else is dropped, so that a text can
// neither load an image or style from anywhere nor offer a link.
class TChallengeHtml
{
public:
    // Keeps b, strong, i, em, u, br, p, ul, ol and li without their attributes and the
    // character references; every other tag goes, every other markup character is escaped.
    // Line breaks of a text without any kept tag become <br>.
    static QString Sanitised(const QString& pText);
};
