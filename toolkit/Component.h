// The owner tree: every component may own others, keeps them in the order they were
// added, and destroys them with itself. Names are unique among an owner's components.
#pragma once

#include <string>
#include <vector>

#include "Object.h"

class TComponent : public TObject {
public:
    explicit TComponent(TComponent* AOwner);
    ~TComponent() override;

    TComponent* Owner() const { return FOwner; }
    const std::vector<TComponent*>& Components() const { return FComponents; }
    int ComponentCount() const { return static_cast<int>(FComponents.size()); }

    const std::string& Name() const { return FName; }
    // Empty, or an identifier not used by another component of the same owner
    // (ASCII case ignored). Throws EComponentError otherwise and leaves the name as it was.
    void SetName(const std::string& NewName);

    // The first owned component, in the order they were added, whose name equals
    // AName with ASCII case ignored; nullptr for an empty name or no match.
    TComponent* FindComponent(const std::string& AName) const;

    // Destroys every owned component, last added first.
    void DestroyComponents();

    // True while the component is being built from a window description: stored
    // settings are applied as they stand, without the adjustments made for a user.
    bool Loading() const { return FLoading; }
    void SetLoading(bool loading) { FLoading = loading; }

protected:
    // Controls whose caption follows their name override this (see SetName).
    virtual void NameChanged(const std::string& /*OldName*/, const std::string& /*NewName*/) {}

private:
    void InsertComponent(TComponent* AComponent);
    void RemoveComponent(TComponent* AComponent);

    TComponent* FOwner = nullptr;
    std::vector<TComponent*> FComponents;
    std::string FName;
    bool FLoading = false;
};
