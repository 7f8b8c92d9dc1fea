#pragma once

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

namespace orvane::test
{
/** A fresh directory under the system's temporary one, removed with everything in it. */
class ScratchDirectory
{
public:
    ScratchDirectory()
    {
        std::random_device seed;
        path = std::filesystem::temp_directory_path() / ("orvane-tools-" + std::to_string (seed()));
        std::filesystem::create_directories (path);
    }

    ~ScratchDirectory()
    {
        std::error_code ignored;
        std::filesystem::remove_all (path, ignored);
    }

    ScratchDirectory (const ScratchDirectory&) = delete;
    ScratchDirectory& operator= (const ScratchDirectory&) = delete;

    std::filesystem::path operator/ (const std::string& name) const { return path / name; }

    std::filesystem::path write (const std::string& name, const std::string& contents) const
    {
        std::ofstream (path / name, std::ios::binary) << contents;
        return path / name;
    }

private:
    std::filesystem::path path;
};
} // namespace orvane::test
