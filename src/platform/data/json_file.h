#pragma once
// Reading the game's JSON files (scene files, settings, preferences) so that no file, however
// broken or hostile, can stop the game: only regular files are read, never more than a cap,
// and the text must be JSON nested at most kMaxJsonDepth deep, with no key twice in one object
// and every number one that a double holds. Every reader goes through here.
#include <cstddef>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace plat {

// Deeper than any file of the game needs (objects nest 24 deep in a scene file), shallow
// enough that the readers that walk a document recursively cannot run out of stack.
constexpr int kMaxJsonDepth = 64;

enum class FileRead { Ok, Missing, Failed };

enum class Links { Follow, Refuse };

// Reads the regular file at path whole. Missing when there is nothing at path; Failed with
// error "<path>: <what>" for a directory, a FIFO, a device, a file larger than maxBytes (told
// before reading and held to while reading), or a read error. With Links::Refuse a symbolic
// link is refused as well. systemError, when given, gets the system's error number of a file
// that is there but could not be read (permission denied, an I/O error), and 0 when the file
// was refused for what it is.
FileRead readRegularFile(const std::string& path, size_t maxBytes, std::string& out, std::string& error,
                         Links links = Links::Follow, int* systemError = nullptr);

// Opens path for writing the way every file the game writes is opened: a symbolic link is
// not followed, a FIFO or a device is not waited on, and anything but a regular file is
// refused, saying what it is. flags are O_WRONLY or O_RDWR with O_CREAT, O_APPEND, O_TRUNC as
// wanted; a file it creates gets mode (only the user may read it). The descriptor, or -1 with
// error "<path>: <what>" and errno kept.
int openRegularFileForWriting(const std::string& path, int flags, std::string& error, unsigned mode = 0600);

// What is at path, for a message: "is a FIFO (named pipe), not a regular file" and the like;
// empty for a regular file or nothing.
std::string whatIsAt(const std::string& path);

// Where and what is wrong with a JSON text: line and column from 1, and a sentence that
// names the fault without repeating the text.
struct JsonFault {
    size_t line = 1, column = 1;
    std::string what;
    std::string place() const;  // "line L, column C"
};

// Parses text; false with the fault. Besides syntax: nesting deeper than kMaxJsonDepth, a key
// twice in one object, a number too large for a double, a whole number too large for 64 bits.
bool parseJson(std::string_view text, nlohmann::json& out, JsonFault& fault);

// Both of the above; error is "<path>: <what>" or "<path>: line L, column C: <what>".
FileRead readJsonFile(const std::string& path, size_t maxBytes, nlohmann::json& out, std::string& error,
                      Links links = Links::Follow);

// A text from a file, fit for a message: in double quotes, control characters and bytes that
// are not UTF-8 escaped, cut after about maxBytes.
std::string quote(std::string_view s, size_t maxBytes = 48);

// Control characters and bytes that are not UTF-8 escaped (quotes and backslashes are left
// as they are), and the whole cut after maxBytes: the last guard of a message on its way out.
std::string printable(std::string_view s, size_t maxBytes = 1000);

// "line L, column C" of a byte offset in a text.
std::string placeOf(std::string_view text, size_t byte);

}  // namespace plat
