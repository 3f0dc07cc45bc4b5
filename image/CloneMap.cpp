/*
 * Ties the clone data file to this receiver's map. Opening reads into a scratch image and checks
 * the format tag and coverage before the document is touched; saving writes the image with the
 * model codes and the comment taken from the image itself.
 */
#include "image/CloneMap.h"

#include "image/cmcEeprom.h"
#include "image/ReceiverModel.h"

namespace clonemap {

std::string CloneComment(const cmcEeprom& image)
{
    std::string comment;
    for (int32_t i = 0; i < kCommentLength; ++i) {
        uint8_t byte = image.GetByte(kCommentAddress + i);
        comment += (byte >= 32 && byte <= 126) ? char(byte) : ' ';
    }
    // For an all-space comment, find_last_not_of gives npos, and npos + 1 wraps to 0, so the
    // result is an empty string.
    comment.erase(comment.find_last_not_of(' ') + 1);
    return comment;
}

bool HasFormatTag(const cmcEeprom& image)
{
    // The 16-byte tag at 30512 ends at 30527, the map's last address, so it lies inside the cloned
    // range.
    for (size_t i = 0; i < kFormatTag.size(); ++i)
        if (image.GetByte(kFormatTagAddress + int32_t(i)) != uint8_t(kFormatTag[i]))
            return false;
    return true;
}

int ReadChecked(const std::string& fileName, cmcEeprom& image)
{
    // A scratch image of the document's size: the document sees nothing of a rejected file.
    cmcEeprom scratch;
    scratch.SetSize(image.GetSize());
    cmcIcfFile file;
    file.SetImage(&scratch);
    file.SetModel(receiver::kModelCode, receiver::kModelSubCode);
    int code = file.Read(fileName);
    if (code != cmcIcfFile::kOk)
        return code;
    if (!HasFormatTag(scratch)) {
        cmcIcfFile::ShowMessage(cmcIcfFile::kData);
        return cmcIcfFile::kData;
    }
    code = file.CheckCoverage(kRanges);
    if (code != cmcIcfFile::kOk) {
        cmcIcfFile::ShowMessage(code);
        return code;
    }
    // The document changes only here, after the read, the tag test and the coverage check have all
    // passed.
    image.Assign(scratch);
    return cmcIcfFile::kOk;
}

int WriteFile(const std::string& fileName, cmcEeprom& image)
{
    cmcIcfFile file;
    file.SetImage(&image);
    file.SetModel(receiver::kModelCode, receiver::kModelSubCode);
    file.SetComment(CloneComment(image));
    return file.Write(fileName, kRanges);
}

} // namespace clonemap
