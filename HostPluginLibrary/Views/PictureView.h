#pragma once

#include <memory>
#include <vector>

#include "HostPluginLibrary/Views/CustomView.h"

// A 'PICT' shared by every picture view that shows it.
class CCachedPicture
{
public:
    virtual ~CCachedPicture();
    virtual void Draw(const Rect* rect);
    // Reads the 'PICT' of that id from the bundle's resource file; a missing one leaves the picture
    // unloaded with id -1.
    void Load(int16_t id);
    int16_t GetID() const { return id; }
    bool IsLoaded() const { return picture != nullptr; }
    int16_t AddUse() { return ++uses; }
    int16_t ReleaseUse()
    {
        if (uses > 0)
        {
            --uses;
        }
        return uses;
    }

private:
    PicHandle picture = nullptr;
    int16_t id = -1;
    int16_t uses = 0;
};

class CCachedPictureManager
{
public:
    virtual ~CCachedPictureManager() = default;
    virtual CCachedPicture* Acquire(int16_t id);
    virtual void Release(CCachedPicture* picture);
    virtual int32_t GetCount() const { return static_cast<int32_t>(pictures.size()); }

    // The process-wide cache; null while no picture view needs it.
    static CCachedPictureManager* Get();

private:
    std::vector<std::unique_ptr<CCachedPicture>> pictures;
};

// A picture per state: 0 normal, 1 clicked (shown while pressed), 2 disabled.
class CPictureView : public CCustomView
{
public:
    CPictureView();
    ~CPictureView() override;

    virtual void SetPicture(int16_t state, int16_t id);
    virtual int16_t GetPictureID(int16_t state) const;
    virtual CCachedPicture* GetCurrentPicture() const;

    void DrawContents(const Rect* area) override;
    void SetEnabled(bool on) override;
    void ReadDescription(CDescriptionReader& reader) override;

private:
    CCachedPicture* pictures[3] = {nullptr, nullptr, nullptr};
};
