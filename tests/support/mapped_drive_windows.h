#pragma once

#include <optional>
#include <string>

namespace zandrel {

// Makes a free drive letter name the folder `target` for the life of the
// object, as `subst` does.
//
// On Windows DefineDosDeviceA does that. Wine 8 accepts DefineDosDeviceA but
// its file access does not follow the link: a Wine drive is a symbolic link
// in the prefix's dosdevices folder ($WINEPREFIX/dosdevices/q: -> a Unix
// folder). Its mount manager makes and removes those links on request, as
// winecfg does, through the Wine-only IOCTL_MOUNTMGR_DEFINE_UNIX_DRIVE; the
// Unix path of the folder comes from wine_get_unix_file_name, whose presence
// in kernel32 tells Wine from Windows.
class MappedDrive {
public:
    explicit MappedDrive(std::string target);
    ~MappedDrive();
    MappedDrive(const MappedDrive&) = delete;
    MappedDrive& operator=(const MappedDrive&) = delete;

    bool mapped() const { return !device_.empty(); }
    // "Q:", the drive alone.
    const std::string& device() const { return device_; }
    // "Q:\", the root of the drive.
    std::string root() const { return device_ + "\\"; }

private:
    // The Unix path of `target_` under Wine; none on Windows.
    std::optional<std::string> WineUnixPath() const;
    // Points the drive at `mountPoint`, or removes it when there is none.
    static bool DefineWineDrive(char letter, const std::optional<std::string>& mountPoint);

    std::string target_;
    std::string device_;
    bool wine_ = false;
};

// Makes `folder` the process's current folder for the life of the object:
// on the drive it lies on, that is also the drive's current folder, which a
// path such as "Q:name" is relative to.
class CurrentFolder {
public:
    explicit CurrentFolder(const std::string& folder);
    ~CurrentFolder();
    CurrentFolder(const CurrentFolder&) = delete;
    CurrentFolder& operator=(const CurrentFolder&) = delete;

    bool changed() const { return changed_; }

private:
    std::wstring previous_;
    bool changed_ = false;
};

}  // namespace zandrel
