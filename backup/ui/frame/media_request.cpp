/*
 * Gets a usable medium into a backup device by reading it, prompting and, for a tape, writing a
 * new header. Each request is a state machine that runs to its end inside its own constructor, so
 * the outcome is known as soon as the object exists. State 1 reads, 2 prompts, 3 confirms
 * overwriting, 4 judges lastCode_, 5 finishes a format, 6 reports an error and 7 offers a format;
 * a class handles just the states it needs. The steps share lastCode_, writeProtected_ and media_,
 * which readMedia() sets for those that follow.
 */
#include "backup/ui/frame/media_request.h"

#include <cstdio>

#include "backup/engine/backup_device.h"
#include "backup/engine/catalog_file.h"
#include "backup/engine/disk_device.h"
#include "backup/engine/engine_file.h"
#include "backup/engine/media_info.h"
#include "backup/engine/tape_device.h"
#include "backup/ui/error_message.h"
#include "backup/ui/frame/disk_space.h"
#include "backup/ui/frame/file_man_frame.h"
#include "backup/ui/frame/media_dialogs.h"
#include "backup/ui/frame/stowby_settings.h"
#include "backup/ui/frame/tape_dialogs.h"
#include "backup/ui/texts.h"
#include "platform/dos/clock.h"
#include "platform/zapp/zapp.h"

namespace {

constexpr uint32_t kNotRespondingPeriodMs = 30000;
// A frozen clock must not hold the not-ready loop for ever: a period also ends after
// this many reads.
constexpr int kReadsPerPeriod = 2000;
constexpr uint32_t kLowDiskSpace = 16384;

HWND ownerOf(zWindow* owner)
{
    return owner != nullptr ? owner->hwnd() : 0;
}

}  // namespace

// Does not call run(): step() resolves to the derived class only once that class's constructor
// body is reached, so the derived classes start the loop themselves.
MediaRequest::MediaRequest(zWindow* owner, BackupDevice* device, void* context, CatalogFile* catalog, uint16_t kind)
    : owner_(owner), device_(device), context_(context), catalog_(catalog), kind_(kind)
{
    if (device_ != nullptr)
        media_ = device_->getMediaInfo();
}

MediaRequest::~MediaRequest() = default;

void MediaRequest::run()
{
    while (step()) {
    }
}

bool MediaRequest::isTape() const
{
    return dynamic_cast<TapeDevice*>(device_) != nullptr;
}

std::string MediaRequest::label() const
{
    std::string text;
    device_->getLabel(&text);
    return text;
}

// Retries while the device answers 175; if the user declines to wait longer, 175 itself is
// returned for the caller to judge. A read into a caller's object leaves media_ as it was, so
// NextMediaRequest looks at inserted_ instead.
EngineErrorCode MediaRequest::readMedia(MediaInfo* into)
{
    zHourGlass hourglass;
    EngineErrorCode code = eEngineOk;
    uint32_t start = dos::clock().tickCount();
    int reads = 0;
    for (;;) {
        code = into != nullptr ? device_->readMediaInfoInto(into) : device_->readMediaInfo();
        if (code != 175)
            break;
        ++reads;
        if (dos::clock().tickCount() - start <= kNotRespondingPeriodMs && reads < kReadsPerPeriod)
            continue;
        RWCString text;
        loadTextString(131, text);
        fillPlaceholders(text, label().c_str());
        if (MessageBox(ownerOf(owner_), text, kStowbySection, MB_ICONEXCLAMATION | MB_YESNO) != IDYES)
            break;
        // Each Yes restarts both limits and so buys another 30 seconds or 2000 reads, whichever
        // ends first.
        start = dos::clock().tickCount();
        reads = 0;
    }
    // With no medium the device is not asked and an earlier flag is cleared; otherwise
    // readForWriting() could show the write-protect message for an empty drive.
    writeProtected_ = code == eNoMediaPresent ? 0 : (device_->isWriteProtected() ? 1 : 0);
    if (into == nullptr)
        media_ = device_->getMediaInfo();
    lastCode_ = code;
    return code;
}

// Returns the next state: 2 to prompt when the medium is absent or write-protected, 4 to judge
// lastCode_. The message comes before the prompt, so the user knows why another medium is wanted.
uint16_t MediaRequest::readForWriting(MediaInfo* into)
{
    readMedia(into);
    if (writeProtected_)
        showWriteProtected();
    return writeProtected_ || lastCode_ == eNoMediaPresent ? 2 : 4;
}

// Sets result_ as well as the final state. A cancelled prompt or fail() sets only the state, which
// is how callers can tell the endings apart.
void MediaRequest::succeed()
{
    result_ = kReady;
    state_ = kDone;
}

void MediaRequest::fail()
{
    showError();
    state_ = kDone;
}

bool MediaRequest::checkDiskSpace()
{
    auto* disk = dynamic_cast<DiskDevice*>(device_);
    if (disk == nullptr)
        return true;
    if (refreshedFreeBytes(*disk) >= kLowDiskSpace)
        return true;
    std::string path = disk->getPath();
    const size_t slash = path.find('\\');
    // Keeps only the root for the message: "C:\SETS\A.QIC" becomes "C:\".
    if (slash != std::string::npos)
        path.erase(slash + 1);
    RWCString text;
    loadTextString(145, text);
    fillPlaceholders(text, path.c_str());
    MessageBox(ownerOf(owner_), text, kStowbySection, MB_ICONEXCLAMATION | MB_OK);
    return false;
}

void MediaRequest::showWriteProtected()
{
    MessageBox(ownerOf(owner_), loadText(isTape() ? 137 : 136), kStowbySection, MB_ICONEXCLAMATION | MB_OK);
}

void MediaRequest::showError()
{
    RWCString details;
    if (auto* tape = dynamic_cast<TapeDevice*>(device_); tape != nullptr && tape->getDrive() != nullptr)
        formatSenseDetails(details, *tape->getDrive());
    const uint16_t operation = kind_ == eFormat ? eMessageFormat : kind_ == ePrepareBackup ? eMessageBackup : 0;
    ErrorMessage(owner_, lastCode_, details, operation);
}

// Picks the text by what is known of the medium: 113 without a name, even if there is a comment,
// 118 for a name alone, 114 for both. No is the default button, so a stray Enter does not approve
// overwriting.
bool MediaRequest::confirmFormat(const char* name, const char* comment)
{
    const bool noName = name == nullptr || *name == '\0';
    const bool noComment = comment == nullptr || *comment == '\0';
    RWCString text;
    loadTextString(noName ? 113 : noComment ? 118 : 114, text);
    std::string shortComment = comment != nullptr ? comment : "";
    if (shortComment.size() > 60)
        shortComment = shortComment.substr(0, 60) + "...";
    fillPlaceholders(text, label().c_str(), name, shortComment.c_str());
    return MessageBox(ownerOf(owner_), text, kStowbySection, MB_ICONHAND | MB_YESNO | MB_DEFBUTTON2) == IDYES;
}

// Asks twice: a question that defaults to No, then the dialog for name, comment and ECC flag. The
// strings and offeredEcc_ are set only when the dialog is confirmed; state 5 of BackupMediaRequest
// passes them on to writeNewTape().
bool MediaRequest::offerFormat(std::string* name, std::string* comment)
{
    RWCString text;
    loadTextString(lastCode_ == eBlankMedium ? 122 : 123, text);
    fillPlaceholders(text, label().c_str());
    if (MessageBox(ownerOf(owner_), text, kStowbySection, MB_ICONHAND | MB_YESNO | MB_DEFBUTTON2) != IDYES)
        return false;
    // context_ is untyped and holds a DeviceList only for ePrepareBackup, so kind_ must be tested
    // before the cast.
    DeviceList* devices = kind_ == ePrepareBackup ? static_cast<DeviceList*>(context_) : nullptr;
    if (devices == nullptr && FileManFrame::mainFrame() != nullptr)
        devices = FileManFrame::mainFrame()->getDeviceList();
    FormatTapeDlg dialog(true, devices, device_, owner_);
    dialog.modal();
    if (!dialog.isConfirmed())
        return false;
    *name = dialog.getTapeName();
    *comment = dialog.getTapeComment();
    offeredEcc_ = dialog.getEccFlag();
    return true;
}

// True means read again, false means give up. For a tape, a non-null tapeName selects text 125
// even when it is empty, and only that text shows the volume, left blank if it is 0. Disks get a
// dialog instead.
bool MediaRequest::promptForMedium(const char* tapeName, uint32_t volume)
{
    if (!isTape())
        return promptForDisk(tapeName, volume);
    RWCString text;
    char number[16] = "";
    if (tapeName != nullptr) {
        loadTextString(125, text);
        if (volume != 0)
            std::snprintf(number, sizeof number, "%ld", static_cast<long>(volume));
        fillPlaceholders(text, label().c_str(), tapeName, number);
    } else if (kind_ == eFormat) {
        loadTextString(115, text);
        fillPlaceholders(text, label().c_str());
    } else if (kind_ == eNextMedium || kind_ == ePrepareBackup) {
        loadTextString(120, text);
        const MediaInfo* media = device_->getMediaInfo();
        const char* setName = media != nullptr && media->setName() != nullptr ? media->setName() : "";
        fillPlaceholders(text, label().c_str(), nullptr, nullptr, setName, nullptr, nullptr);
    } else {
        loadTextString(121, text);
        fillPlaceholders(text, label().c_str());
    }
    return MessageBox(ownerOf(owner_), text, kStowbySection, MB_ICONEXCLAMATION | MB_OKCANCEL) == IDOK;
}

// The catalog header supplies the set name and, if volume is 0, the volume; without a readable
// header the name stays empty and the volume as given. A null name asks for a new disk, which
// hides the directory field.
bool MediaRequest::promptForDisk(const char* name, uint32_t volume)
{
    std::string setName;
    if (catalog_ != nullptr) {
        CatalogSetHeader header;
        HeaderBlock block;
        if (catalog_->readHeader(&header, &block) == eEngineOk) {
            setName = header.getSetName();
            if (volume == 0)
                volume = header.getSetVolume();
        }
    }
    MediaPromptDlg dialog(setName.c_str(), volume, device_, name == nullptr, owner_);
    dialog.modal();
    return dialog.isConfirmed();
}

// Must run before writeNewTape() overwrites the descriptor, because forgetTape() needs the
// identity the tape had until then.
void MediaRequest::noteTapeIdentity()
{
    oldTapeDate_ = media_ != nullptr ? media_->getTapeDate() : 0;
    oldTapeTime_ = media_ != nullptr ? media_->getTapeTime() : 0;
    oldVolume_ = media_ != nullptr ? media_->getVolumeNumber() : 0;
}

// Puts the new identity into the device's own descriptor, creating one if there is none, and then
// has the device prepare a new set. Callers store the result in lastCode_, so a later message
// reports this failure and not the earlier read.
EngineErrorCode MediaRequest::writeNewTape(const std::string& name, const std::string& comment, uint16_t ecc)
{
    zHourGlass hourglass;
    if (device_->getMediaInfo() == nullptr)
        device_->exchangeMediaInfo(std::make_unique<MediaInfo>());
    media_ = device_->getMediaInfo();
    // Only a tape that was read in this program's format has catalogs to forget: a blank or
    // foreign tape's descriptor holds no identity of its own (a zero one, or the last tape's),
    // and forgetting that would delete the catalogs of other tapes, this backup's own among them.
    const bool known = lastCode_ == eEngineOk;
    noteTapeIdentity();
    media_->setTapeName(name.c_str());
    media_->setTapeComment(comment.c_str());
    media_->setEccFlag(ecc);
    media_->setVolumeNumber(1);
    uint16_t date = 0;
    uint16_t time = 0;
    getCurrentDosDateTime(&date, &time);
    media_->setTapeDateTime(date, time);
    const EngineErrorCode code = device_->prepareNewSet();
    // Catalogs are forgotten only after the new set is prepared, so a failure keeps them.
    // BackupMediaRequest gets here only with a blank or invalid tape, and so forgets nothing.
    if (code == eEngineOk && known && FileManFrame::mainFrame() != nullptr)
        FileManFrame::mainFrame()->forgetTape(oldTapeDate_, oldTapeTime_, oldVolume_);
    return code;
}

FormatRequest::FormatRequest(zWindow* owner, BackupDevice* device, CatalogFile* catalog, const std::string& name,
                             const std::string& comment, uint16_t ecc)
    : MediaRequest(owner, device, nullptr, catalog, eFormat), name_(name), comment_(comment), ecc_(ecc)
{
    run();
}

// A blank medium goes straight from state 4 to 5, while a readable or invalid one must pass the
// question in 3. A No there leads back to the prompt, where cancelling ends the request.
bool FormatRequest::step()
{
    switch (state_) {
    case 0:
        state_ = 1;
        return true;
    case 1:
        state_ = readForWriting(nullptr);
        return true;
    case 2:
        state_ = promptForMedium(nullptr, 0) ? 1 : kDone;
        return true;
    case 3: {
        const bool known = lastCode_ == eEngineOk && media_ != nullptr;
        const bool yes = known ? confirmFormat(media_->tapeName(), media_->tapeComment()) : confirmFormat(nullptr, nullptr);
        state_ = yes ? 5 : 2;
        return true;
    }
    case 4:
        state_ = lastCode_ == eBlankMedium ? 5 : lastCode_ == eEngineOk || lastCode_ == eInvalidTape ? 3 : 6;
        return true;
    case 5:
        // On a disk nothing is written here; the request obtains only the approval.
        if (!isTape()) {
            succeed();
            return true;
        }
        lastCode_ = writeNewTape(name_, comment_, ecc_);
        if (lastCode_ == eEngineOk) {
            succeed();
        } else {
            state_ = 6;
        }
        return true;
    case 6:
        fail();
        return true;
    default:
        return false;
    }
}

// Notes the identity of the filled medium before run(), for comparison with what is inserted
// later. The device must not be null.
NextMediaRequest::NextMediaRequest(zWindow* owner, BackupDevice* device, void*, CatalogFile* catalog)
    : MediaRequest(owner, device, nullptr, catalog, eNextMedium)
{
    if (const MediaInfo* media = device->getMediaInfo()) {
        filledDate_ = media->getTapeDate();
        filledTime_ = media->getTapeTime();
        filledVolume_ = media->getVolumeNumber();
    }
    run();
}

NextMediaRequest::~NextMediaRequest() = default;

bool NextMediaRequest::step()
{
    switch (state_) {
    case 0:
        // The filled medium is the one in use, so the request begins with the prompt and not with
        // a read.
        state_ = 2;
        return true;
    case 1:
        inserted_ = std::make_unique<MediaInfo>();
        state_ = readForWriting(inserted_.get());
        return true;
    case 2:
        state_ = promptForMedium(nullptr, filledVolume_) ? 1 : kDone;
        return true;
    case 3: {
        const bool known = lastCode_ == eEngineOk;
        const bool yes = known ? confirmFormat(inserted_->tapeName(), inserted_->tapeComment())
                               : confirmFormat(nullptr, nullptr);
        // Yes is only permission: this request writes nothing to the medium.
        if (yes) {
            succeed();
        } else {
            state_ = 2;
        }
        return true;
    }
    case 4:
        if (lastCode_ == eBlankMedium) {
            if (checkDiskSpace()) {
                succeed();
            } else {
                state_ = 2;
            }
        } else if (lastCode_ == eInvalidTape) {
            state_ = 3;
        } else if (lastCode_ != eEngineOk) {
            state_ = 6;
        } else {
            // Equal date and time are taken to mean that the filled medium was put back, so the
            // prompt returns without a question. Another readable medium must be confirmed in
            // state 3. The volume number is not compared.
            const bool sameMedium = inserted_->getTapeDate() == filledDate_ && inserted_->getTapeTime() == filledTime_;
            state_ = sameMedium ? 2 : 3;
        }
        return true;
    case 6:
        fail();
        return true;
    default:
        inserted_.reset();
        return false;
    }
}

// With rebuild, a later volume than the wanted one can be accepted after a question; without it,
// only the exact volume passes.
CheckMediaRequest::CheckMediaRequest(zWindow* owner, BackupDevice* device, CatalogFile* catalog, uint32_t volume,
                                     bool rebuild)
    : MediaRequest(owner, device, nullptr, catalog, rebuild ? eCheckRebuild : eCheck), volume_(volume), rebuild_(rebuild)
{
    run();
}

// A volume given to the constructor wins. With 0 the catalog's set record supplies it, and 0 comes
// back if there is no catalog or its header cannot be read.
uint32_t CheckMediaRequest::wantedVolume()
{
    if (volume_ != 0 || catalog_ == nullptr)
        return volume_;
    CatalogSetHeader header;
    HeaderBlock block;
    if (catalog_->readHeader(&header, &block) != eEngineOk)
        return 0;
    return block.getSetRecord().getVolumeNumber();
}

bool CheckMediaRequest::askWrongVolume(uint16_t number, uint32_t found, uint32_t wanted)
{
    char foundText[16];
    char wantedText[16];
    std::snprintf(foundText, sizeof foundText, "%ld", static_cast<long>(found));
    std::snprintf(wantedText, sizeof wantedText, "%ld", static_cast<long>(wanted));
    RWCString text;
    loadTextString(number, text);
    fillPlaceholders(text, foundText, wantedText, foundText, wantedText, nullptr, nullptr);
    return MessageBox(ownerOf(owner_), text, kStowbySection, MB_ICONEXCLAMATION | MB_YESNO | MB_DEFBUTTON2) == IDYES;
}

// Tries up to five consecutive volume numbers and judges only the first that is available. With 2
// requested and 2 and 3 missing, volume 4 is offered through text 135; a Yes and a successful read
// leave the device on 4. The question comes before that read, so a refused volume is not read.
bool CheckMediaRequest::findDiskVolume()
{
    auto* disk = dynamic_cast<DiskDevice*>(device_);
    if (disk == nullptr)
        return false;
    const uint32_t present = setFileVolume(*disk);
    const uint32_t requested = volume_ != 0 ? volume_ : present;
    for (uint32_t volume = requested; volume <= requested + 4; ++volume) {
        if (!setSetFileVolume(*disk, volume) || !device_->isAvailable())
            continue;
        if (volume != requested && askWrongVolume(135, volume, requested) && device_->readMediaInfo() == eEngineOk)
            return true;
        if (volume == requested && device_->readMediaInfo() == eEngineOk)
            return true;
        break;
    }
    // Undoes the probing, so that the next prompt and read start from the requested volume.
    setSetFileVolume(*disk, requested);
    return false;
}

// Returns 0 for the wanted volume, 2 for an earlier and 3 for a later one: with 2 wanted and 3
// inserted, the result is 3. A different date or time gives 1, as does a missing catalog,
// descriptor or header, so a medium that cannot be compared is not accepted.
int CheckMediaRequest::compareMedium(uint32_t wanted)
{
    CatalogSetHeader header;
    HeaderBlock block;
    if (catalog_ == nullptr || media_ == nullptr || catalog_->readHeader(&header, &block) != eEngineOk)
        return 1;
    const SetInfoRecord record = block.getSetRecord();
    if (record.getTapeDate() != media_->getTapeDate() || record.getTapeTime() != media_->getTapeTime())
        return 1;
    const uint32_t inserted = media_->getVolumeNumber();
    return inserted == wanted ? 0 : inserted > wanted ? 3 : 2;
}

bool CheckMediaRequest::step()
{
    switch (state_) {
    case 0:
        // A tape wanted by number is prompted for before the first read; otherwise whatever is
        // inserted is tried first.
        state_ = isTape() && volume_ != 0 ? 2 : 1;
        return true;
    case 1:
        readMedia();
        state_ = lastCode_ == eNoMediaPresent ? 2 : 4;
        return true;
    case 2: {
        std::string tapeName;
        const bool named = catalog_ != nullptr;
        if (named) {
            CatalogSetHeader header;
            HeaderBlock block;
            if (catalog_->readHeader(&header, &block) == eEngineOk)
                tapeName = block.getSetRecord().getTapeName();
        }
        state_ = promptForMedium(named ? tapeName.c_str() : nullptr, wantedVolume()) ? 1 : kDone;
        return true;
    }
    case 4:
        // During a rebuild, a disk that reads as blank may only have its set file under another
        // volume number, so nearby numbers are tried before prompting.
        if (!isTape() && lastCode_ == eBlankMedium && rebuild_) {
            if (findDiskVolume()) {
                succeed();
            } else {
                state_ = 2;
            }
        } else if (lastCode_ == eBlankMedium || lastCode_ == eInvalidTape) {
            state_ = 2;
        } else if (lastCode_ != eEngineOk) {
            state_ = 6;
        } else {
            const uint32_t wanted = wantedVolume();
            const int outcome = compareMedium(wanted);
            // The question appears only for a later volume during a rebuild; outcome 3 also
            // guarantees that media_ is not null.
            const bool accepted = outcome == 0 ||
                                  (outcome == 3 && rebuild_ &&
                                   askWrongVolume(isTape() ? 134 : 135, media_->getVolumeNumber(), wanted));
            if (accepted) {
                succeed();
            } else {
                state_ = 2;
            }
        }
        return true;
    case 6:
        fail();
        return true;
    default:
        return false;
    }
}

BackupMediaRequest::BackupMediaRequest(zWindow* owner, BackupDevice* device, DeviceList* devices, CatalogFile* catalog)
    : MediaRequest(owner, device, devices, catalog, ePrepareBackup)
{
    run();
}

// A medium that reads without error is accepted with no question. A blank disk needs only enough
// space, while a blank tape goes through the offer in state 7 to the write in 5.
bool BackupMediaRequest::step()
{
    switch (state_) {
    case 0:
        state_ = 1;
        return true;
    case 1:
        state_ = readForWriting(nullptr);
        return true;
    case 2:
        state_ = promptForMedium(nullptr, 0) ? 1 : kDone;
        return true;
    case 4:
        if (lastCode_ == eBlankMedium && !isTape()) {
            if (checkDiskSpace()) {
                succeed();
            } else {
                state_ = 2;
            }
        } else if (lastCode_ == eBlankMedium || lastCode_ == eInvalidTape) {
            state_ = 7;
        } else if (lastCode_ != eEngineOk) {
            state_ = 6;
        } else {
            succeed();
        }
        return true;
    case 5:
        // Set first because every way through this state ends the request; a failed write is
        // reported here and not through state 6.
        state_ = kDone;
        if (!isTape()) {
            result_ = kReady;
            return true;
        }
        // A new tape header that cannot be written is told, as a format from the menu tells it.
        lastCode_ = writeNewTape(name_, comment_, offeredEcc_);
        if (lastCode_ == eEngineOk)
            result_ = kReady;
        else
            showError();
        return true;
    case 6:
        fail();
        return true;
    case 7:
        state_ = offerFormat(&name_, &comment_) ? 5 : 2;
        return true;
    default:
        return false;
    }
}

ScanMediaRequest::ScanMediaRequest(zWindow* owner, BackupDevice* device) : ScanMediaRequest(owner, device, eScan)
{
    run();
}

// Leaves run() to the constructor that uses it, so DiskSetRequest can set its own kind and still
// start the loop only once.
ScanMediaRequest::ScanMediaRequest(zWindow* owner, BackupDevice* device, uint16_t kind)
    : MediaRequest(owner, device, nullptr, nullptr, kind)
{
}

// Nothing is written, so write protection does not turn a medium away. A blank or invalid one
// leads back to the prompt, as it holds nothing to scan.
bool ScanMediaRequest::step()
{
    switch (state_) {
    case 0:
        state_ = 1;
        return true;
    case 1:
        readMedia();
        state_ = lastCode_ == eNoMediaPresent ? 2 : 4;
        return true;
    case 2:
        if (kind_ == eDiskSet) {
            // Without a set name the dialog hides its directory field, so OK keeps the directory
            // the device already has.
            MediaPromptDlg dialog(nullptr, 0, device_, false, owner_);
            dialog.modal();
            state_ = dialog.isConfirmed() ? 1 : kDone;
        } else {
            state_ = promptForMedium(nullptr, 0) ? 1 : kDone;
        }
        return true;
    case 4:
        if (lastCode_ == eBlankMedium || lastCode_ == eInvalidTape) {
            state_ = 2;
        } else if (lastCode_ != eEngineOk) {
            state_ = 6;
        } else {
            succeed();
        }
        return true;
    case 6:
        fail();
        return true;
    default:
        return false;
    }
}

// Shares the steps of ScanMediaRequest; eDiskSet changes only the prompt in state 2.
DiskSetRequest::DiskSetRequest(zWindow* owner, BackupDevice* device) : ScanMediaRequest(owner, device, eDiskSet)
{
    run();
}
