// Path operations, and the folders that the library works with. A folder that is returned ends in "/".
#pragma once

#include <string>
#include <string_view>

namespace velmora {

// For "a/b.tif": "a/", "b.tif", ".tif" and "a/b".
std::string_view FolderOf(std::string_view path);
std::string_view FileNameOf(std::string_view path);
std::string_view ExtensionOf(std::string_view path);
std::string_view WithoutExtension(std::string_view path);

// With a closing "/", unless it is empty.
std::string AsFolder(std::string_view folder);
inline std::string JoinPath(std::string_view folder, std::string_view name) { return AsFolder(folder).append(name); }

// "tindral" gives "tindral.dll"; a name that has the extension stays.
std::string ModuleFileName(std::string_view name);

// Where the modules lie: by default, the folder of the library itself.
std::string RmGetDllPath();
void RmSetLibraryPath(std::string_view folder);

// Where the data files lie: by default, "data" in the library's folder.
std::string RmGetDataPath();
void RmSetDataPath(std::string_view folder);

std::string RmGetCompanyName();
void RmSetCompanyName(std::string_view name);
std::string RmGetAppName();
void RmSetAppName(std::string_view name);

// The folder for the application's own files of this user. It is not created.
std::string RmGetUserAppPath();

// The system's temporary folder, and a private one inside it that is made on first use and removed at exit.
std::string RmGetSysTemp();
std::string RmGetProcessTemp();

// A sandboxed host names the home and temporary folders that it may use.
void RmSetSandboxHomePath(std::string_view folder);
void RmSetSandboxTempPath(std::string_view folder);

}  // namespace velmora
