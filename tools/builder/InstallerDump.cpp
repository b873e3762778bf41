/*
 * Lists an installer file's resources and the configuration message kept among them, either as
 * readable lines or as one JSON document. Print walks the resource table first, then unflattens
 * the configuration resource; MessageValue turns each field into JSON through Value, and
 * PrintMessage builds the same values, rendering them with Readable and recursing into nested
 * messages two spaces deeper. Archived bitmaps show only their size, entry_refs only their name,
 * and data of other types only its byte count. ordered_json keeps the fields in message order.
 */
#include "InstallerDump.h"

#include "Configuration.h"
#include "Message.h"
#include "Resources.h"

#include "EntryRef.h"
#include "Rect.h"
#include "TypeConstants.h"

#include <nlohmann/json.hpp>

#include <cinttypes>

namespace
{

using json = nlohmann::ordered_json;

// Longest text shown whole in the readable listing.
constexpr size_t kShownText = 72;

// Types outside this list read as "data"; TypeText gives their exact code.
const char* TypeWords(type_code type)
{
    switch (type) {
    case B_STRING_TYPE:
        return "string";
    case B_BOOL_TYPE:
        return "bool";
    case B_INT8_TYPE:
        return "int8";
    case B_INT16_TYPE:
        return "int16";
    case B_INT32_TYPE:
        return "int32";
    case B_INT64_TYPE:
        return "int64";
    case B_FLOAT_TYPE:
        return "float";
    case B_DOUBLE_TYPE:
        return "double";
    case B_MESSAGE_TYPE:
        return "message";
    case B_REF_TYPE:
        return "entry_ref";
    case B_RECT_TYPE:
        return "rect";
    case B_RAW_TYPE:
        return "raw";
    default:
        return "data";
    }
}

// An archived bitmap: its width and height, when message is one.
bool BitmapSize(const BMessage& message, int32* width, int32* height)
{
    // A message counts as a bitmap when it has a _frame rect, a class string and raw _data; the
    // frame's edges are inclusive, so 0..99 is 100 pixels wide.
    BRect frame;
    std::string className;
    if (message.FindRect("_frame", &frame) != B_OK ||
        message.FindString("class", 0, &className) != B_OK || !message.HasData("_data", B_RAW_TYPE))
        return false;
    *width = int32(frame.Width()) + 1;
    *height = int32(frame.Height()) + 1;
    return true;
}

// text in double quotes with control characters escaped, cut after kShownText bytes.
std::string Shown(const std::string& text)
{
    std::string shown = "\"";
    // Counts input bytes: a 100-byte text shows its first 72 bytes, escaped, then "... (100
    // bytes)".
    for (size_t index = 0; index < text.size() && index < kShownText; index++) {
        const char c = text[index];
        if (c == '\n')
            shown += "\\n";
        else if (c == '\t')
            shown += "\\t";
        else if (c == '"' || c == '\\')
            shown += std::string("\\") + c;
        else if (static_cast<unsigned char>(c) < 0x20)
            shown += "?";
        else
            shown += c;
    }
    shown += "\"";
    if (text.size() > kShownText)
        shown += "... (" + std::to_string(text.size()) + " bytes)";
    return shown;
}

// One value of a field, as JSON (for both forms: the readable one prints it).
json Value(const BMessage& message, const char* name, type_code type, int32 index);

json MessageValue(const BMessage& message)
{
    int32 width = 0;
    int32 height = 0;
    // Tested first, so a bitmap's pixel data is never expanded field by field.
    if (BitmapSize(message, &width, &height))
        return json{{"bitmap", std::to_string(width) + " x " + std::to_string(height)}};
    json object = json::object();
    const char* name = nullptr;
    type_code type = 0;
    int32 count = 0;
    for (int32 field = 0; message.GetInfo(B_ANY_TYPE, field, &name, &type, &count) == B_OK;
         field++) {
        json values = json::array();
        for (int32 index = 0; index < count; index++)
            values.push_back(Value(message, name, type, index));
        // A field with one value holds it bare, a field with several an array.
        object[name] = json{{"type", TypeWords(type)}, {"value", count == 1 ? values[0] : values}};
    }
    return object;
}

// A truth value or number of one of the fixed-size types; null for any other type.
json NumberValue(const BMessage& message, const char* name, type_code type, int32 index)
{
    switch (type) {
    case B_BOOL_TYPE: {
        bool value = false;
        // index comes from below the count GetInfo reported for this field.
        message.FindBool(name, index, &value);
        return value;
    }
    case B_INT8_TYPE: {
        int8 value = 0;
        message.FindInt8(name, index, &value);
        return value;
    }
    case B_INT16_TYPE: {
        int16 value = 0;
        message.FindInt16(name, index, &value);
        return value;
    }
    case B_INT32_TYPE: {
        int32 value = 0;
        message.FindInt32(name, index, &value);
        return value;
    }
    case B_INT64_TYPE: {
        int64 value = 0;
        message.FindInt64(name, index, &value);
        return value;
    }
    case B_FLOAT_TYPE: {
        float value = 0;
        message.FindFloat(name, index, &value);
        return value;
    }
    case B_DOUBLE_TYPE: {
        double value = 0;
        message.FindDouble(name, index, &value);
        return value;
    }
    default:
        return json();
    }
}

json Value(const BMessage& message, const char* name, type_code type, int32 index)
{
    // A null result means type is not a number type and routes it to the switch below; false and 0
    // are not null.
    json number = NumberValue(message, name, type, index);
    if (!number.is_null())
        return number;
    switch (type) {
    case B_STRING_TYPE: {
        std::string text;
        message.FindString(name, index, &text);
        return text;
    }
    case B_MESSAGE_TYPE: {
        BMessage nested;
        message.FindMessage(name, index, &nested);
        return MessageValue(nested);
    }
    case B_REF_TYPE: {
        entry_ref ref;
        message.FindRef(name, index, &ref);
        // Only the entry_ref's name is shown, not its device or folder.
        return json{{"name", std::string(ref.name)}};
    }
    case B_RECT_TYPE: {
        BRect rect;
        message.FindRect(name, index, &rect);
        return json::array({rect.left, rect.top, rect.right, rect.bottom});
    }
    default: {
        const void* data = nullptr;
        ssize_t size = 0;
        message.FindData(name, type, index, &data, &size);
        // Any other type is shown by its size only, as {"bytes": 16}.
        return json{{"bytes", size}};
    }
    }
}

// The readable form of one value.
std::string Readable(const json& value, type_code type)
{
    // Strings are quoted and cut, bitmaps and raw data summarised, refs shown by name; numbers,
    // rects and anything else print as compact JSON.
    if (type == B_STRING_TYPE)
        return Shown(value.get<std::string>());
    if (value.is_object() && value.contains("bitmap"))
        return "bitmap " + value["bitmap"].get<std::string>();
    if (value.is_object() && value.contains("bytes"))
        return std::to_string(value["bytes"].get<int64>()) + " bytes";
    if (value.is_object() && type == B_REF_TYPE)
        return Shown(value["name"].get<std::string>());
    return value.dump();
}

void PrintMessage(const BMessage& message, FILE* out, int indent)
{
    const char* name = nullptr;
    type_code type = 0;
    int32 count = 0;
    for (int32 field = 0; message.GetInfo(B_ANY_TYPE, field, &name, &type, &count) == B_OK;
         field++) {
        for (int32 index = 0; index < count; index++) {
            // An index is added only when the field has several values, as in "items[1]".
            const std::string label = count == 1
                                          ? std::string(name)
                                          : std::string(name) + "[" + std::to_string(index) + "]";
            json value = Value(message, name, type, index);
            BMessage nested;
            // Nested messages other than bitmaps are fetched again and printed as their own
            // indented block instead of one JSON line.
            if (type == B_MESSAGE_TYPE && !value.contains("bitmap") &&
                message.FindMessage(name, index, &nested) == B_OK) {
                fprintf(out, "%*s%s (message):\n", indent, "", label.c_str());
                PrintMessage(nested, out, indent + 2);
                continue;
            }
            fprintf(out, "%*s%s (%s): %s\n", indent, "", label.c_str(), TypeWords(type),
                    Readable(value, type).c_str());
        }
    }
}

} // namespace

std::string InstallerDump::TypeText(type_code type)
{
    std::string text;
    // A type code packs four characters, high byte first, so the characters R, A, W, T print
    // "RAWT"; one byte outside printable ASCII makes the whole code print as 0x and eight hex
    // digits.
    for (int shift = 24; shift >= 0; shift -= 8) {
        const char c = char((type >> shift) & 0xff);
        if (c < 0x20 || c > 0x7e) {
            char hex[16];
            snprintf(hex, sizeof(hex), "0x%08" PRIx32, type);
            return hex;
        }
        text += c;
    }
    return text;
}

status_t InstallerDump::Print(const char* path, FILE* out, std::string* problem, bool asJson)
{
    BResources resources;
    status_t status = resources.SetTo(path, false);
    if (status != B_OK) {
        *problem = "cannot read the resources of the file";
        return status;
    }
    json document = json::object();
    json table = json::array();
    if (!asJson) {
        fprintf(out, "Resources (%" PRId32 "):\n", resources.CountResources());
        fprintf(out, "  %-10s %8s %10s  %s\n", "type", "id", "size", "name");
    }
    type_code type = 0;
    int32 id = 0;
    const char* name = nullptr;
    size_t size = 0;
    // GetResourceInfo returns false past the last resource, ending the loop.
    for (int32 index = 0; resources.GetResourceInfo(index, &type, &id, &name, &size); index++) {
        if (asJson)
            table.push_back(
                json{{"type", TypeText(type)}, {"id", id}, {"size", size}, {"name", name}});
        else
            fprintf(out, "  %-10s %8" PRId32 " %10zu  %s\n", TypeText(type).c_str(), id, size,
                    name);
    }
    document["resources"] = table;

    // Without a configuration, the JSON form still prints the resource table before the error is
    // returned; the readable form has already printed it.
    if (!resources.HasResource(config::kConfigResourceType, config::kConfigResourceId)) {
        if (asJson)
            fprintf(out, "%s\n", document.dump(2).c_str());
        *problem = "no configuration resource";
        return B_ENTRY_NOT_FOUND;
    }
    // size is reused here as FindResource's output.
    const std::vector<uint8> flat = resources.FindResource(
        config::kConfigResourceType, config::kConfigResourceId, &size, &status);
    BMessage configuration;
    if (status != B_OK || configuration.Unflatten(reinterpret_cast<const char*>(flat.data()),
                                                  ssize_t(flat.size())) != B_OK) {
        *problem = "the configuration resource is not a message";
        // A found resource that does not unflatten yields B_BAD_DATA; a failed lookup keeps its
        // own status.
        return status != B_OK ? status : B_BAD_DATA;
    }
    if (asJson) {
        document["configuration"] = MessageValue(configuration);
        // The replace handler substitutes invalid UTF-8 in strings instead of throwing during the
        // dump.
        fprintf(out, "%s\n", document.dump(2, ' ', false, json::error_handler_t::replace).c_str());
        return B_OK;
    }
    fprintf(out, "\nConfiguration:\n");
    PrintMessage(configuration, out, 2);
    return B_OK;
}
