// The three channel buttons and the drive's audio-channel setting they stand for.
#include "cdplayer/volume.h"

#include "cdplayer/cdrom_layer.h"
#include "cdplayer/displays.h"
#include "cdplayer/player_ids.h"
#include "cdplayer/player_state.h"

void UpdateVolumeButtons(HWND window, bool atStart)
{
    SetDlgItemText(window, IDC_LEFT, Flags.leftOn ? "On" : "Off");
    SetDlgItemText(window, IDC_RIGHT, Flags.rightOn ? "On" : "Off");
    const char* middle = nullptr;
    if (Flags.leftOn == Flags.rightOn) {
        middle = Flags.bothOn ? "Full" : "Mute";
    } else {
        middle = Flags.leftOn ? "Left" : "Right";
        Flags.bothOn = true;
    }
    SetDlgItemText(window, IDC_BOTH, middle);
    // Output 0 from input 0 and output 1 from input 1 at full or no volume; 2 and 3 silent.
    const uint8_t setting[8] = {0, static_cast<uint8_t>(Flags.leftOn ? 0xFF : 0x00),
                                1, static_cast<uint8_t>(Flags.rightOn ? 0xFF : 0x00),
                                0, 0,
                                0, 0};
    if (atStart) {
        SetAudioChannels(CurrentDrive, setting);
        ResumeAudio(CurrentDrive);
        return;
    }
    // A play is paused around the setting and resumed; a paused drive is left paused (a
    // second STOP AUDIO would end its play, a RESUME start it).
    const bool playing = AudioBusy != 0;
    if (playing)
        StopAudio(CurrentDrive);
    SetAudioChannels(CurrentDrive, setting);
    if (playing)
        ResumeAudio(CurrentDrive);
}

void ChannelCommand(HWND window, uint16_t id)
{
    switch (id) {
    case IDC_LEFT:
        Flags.leftOn = !Flags.leftOn;
        if (!Flags.leftOn && !Flags.rightOn)
            Flags.bothOn = false;
        if (Flags.leftOn && Flags.rightOn)
            Flags.bothOn = true;
        break;
    case IDC_RIGHT:
        Flags.rightOn = !Flags.rightOn;
        if (!Flags.rightOn && !Flags.leftOn)
            Flags.bothOn = false;
        if (Flags.rightOn && Flags.leftOn)
            Flags.bothOn = true;
        break;
    case IDC_BOTH: {
        const bool on = !Flags.bothOn;
        Flags.leftOn = Flags.rightOn = Flags.bothOn = on;
        break;
    }
    default: return;
    }
    UpdateVolumeButtons(window, false);
}
