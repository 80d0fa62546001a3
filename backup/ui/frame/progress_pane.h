#pragma once
// The pane of the progress dialog: the drive, folder and file being worked on with their
// images, the percentage gauge and a line of status text.
#include <memory>
#include <string>

#include "platform/zapp/zapp.h"

class DriveEntry;

class ProgressPane : public zPane {
public:
    ProgressPane(zWindow* parent, zSizer* sizer);
    ~ProgressPane() override;

    int draw(zDrawEvt* event) override;

    void setDrive(DriveEntry* drive);
    void setDirectory(const char* text);
    void setFile(const char* text);
    void setStatusText(const char* text);
    // Kept modulo 100; the gauge is repainted only when the shown value changes.
    void setPercent(int percent);

    DriveEntry* getDrive() const { return drive_; }
    const std::string& getDirectory() const { return directory_; }
    const std::string& getFile() const { return file_; }
    const std::string& getStatusText() const { return status_; }
    int getPercent() const { return percent_; }

private:
    void repaint(const zRect& rect, bool erase);
    void drawImage(HDC dc, zBitmap* strip, int index, int x, int y);
    void drawGauge(HDC dc);
    void drawCornerLine(HDC dc, const zRect& rect);

    DriveEntry* drive_ = nullptr;
    std::string directory_;
    std::string file_;
    std::string status_;
    int percent_ = 0;
    std::unique_ptr<zFont> font_;
    std::unique_ptr<zBitmap> drives_;
    std::unique_ptr<zBitmap> folders_;
    std::unique_ptr<zBitmap> files_;
    zRect driveRect_;
    zRect gaugeRect_;
    zRect directoryRect_;
    zRect fileRect_;
    zRect fileTailRect_;
    zRect statusRect_;
};
