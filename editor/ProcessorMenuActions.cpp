// The processor operations behind the editor's kit, machine and key-map controls: they show the
// processor's menus synchronously (modal loops are enabled), write the kit or note fields and reload.

#include "MultiOutSynth.h"

namespace
{
// The first kit of each machine's family, by machines-menu result.
int kitOfMachine (int menuResult)
{
    switch (menuResult)
    {
        case 2: return 2;
        case 3: return 16;
        case 4: return 24;
        case 5: return 30;
        default: return 0;
    }
}
} // namespace

void MultiOutSynth::chooseMachine()
{
    const auto result = machinesMenu.show();

    if (const auto kit = kitOfMachine (result); kit != 0)
        currentKit = kit;

    kits();
    savedKit = currentKit;
}

void MultiOutSynth::chooseKit()
{
    const auto result = kitsMenu.show();
    // A dismissed menu selects the first kit.
    currentKit = result != 0 ? result : firstKit;
    kits();
    savedKit = currentKit;
}

void MultiOutSynth::previousKit()
{
    currentKit = currentKit >= firstKit ? currentKit - 1 : firstKit;
    kits();
    savedKit = currentKit;
}

void MultiOutSynth::nextKit()
{
    currentKit = currentKit < lastKit ? currentKit + 1 : lastKit;
    kits();
    savedKit = currentKit;
}

void MultiOutSynth::chooseTrackNote (int track)
{
    keyMapTrack = track;
    showNoteMenu();
}

void MultiOutSynth::showNoteMenu()
{
    const auto result = noteMenu.show();

    if (result == 1)
    {
        if (keyMapTrack < 1 || keyMapTrack > numTracks)
            return;
        chosenNote = defaultNote[static_cast<size_t> (keyMapTrack - 1)];
        changenote();
    }
    else if (result >= 2 && result <= numTableNotes + 1)
    {
        chosenNote = result + 34;
        changenote();
    }
}
