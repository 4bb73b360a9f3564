#pragma once

#include <QtGlobal>

#include <memory>

struct TDTAAccompanyingNote;

// Prints the accompanying note of a DTAUS file for a writer asked to print its own notes. The
// DTAUS component has no display and no print system of its own; whoever asks it to print
// installs the implementation. The program's roads print the note from its report template
// instead and install none, so a writer asked to print logs that nothing was printed.
class IDTANotePrinter
{
public:
    virtual ~IDTANotePrinter() = default;

    // Prints pCopies copies; raises EPrinter when the print system refuses the job.
    virtual void Print(const TDTAAccompanyingNote& pNote, quint32 pCopies) = 0;

    // Installs the printer; an empty pointer removes it.
    static void SetService(std::shared_ptr<IDTANotePrinter> pService);
    static std::shared_ptr<IDTANotePrinter> Service();
};
