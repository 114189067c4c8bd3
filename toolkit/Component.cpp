#include "Component.h"

#include <algorithm>

#include "Exceptions.h"
#include "SysUtils.h"

TComponent::TComponent(TComponent* AOwner) {
    if (AOwner) AOwner->InsertComponent(this);
}

TComponent::~TComponent() {
    // Owned components are destroyed first, while this owner still exists for them
    // to detach from; only then does this component leave its own owner.
    DestroyComponents();
    if (FOwner) FOwner->RemoveComponent(this);
}

void TComponent::DestroyComponents() {
    while (!FComponents.empty()) {
        TComponent* last = FComponents.back();
        RemoveComponent(last);
        delete last;
    }
}

void TComponent::InsertComponent(TComponent* AComponent) {
    AComponent->FOwner = this;
    FComponents.push_back(AComponent);
}

void TComponent::RemoveComponent(TComponent* AComponent) {
    auto it = std::find(FComponents.begin(), FComponents.end(), AComponent);
    if (it != FComponents.end()) FComponents.erase(it);
    AComponent->FOwner = nullptr;
}

void TComponent::SetName(const std::string& NewName) {
    // Giving a component the name it already has changes and checks nothing.
    if (NewName == FName) return;
    if (!NewName.empty()) {
        if (!IsValidIdent(NewName)) throw EComponentError("''" + NewName + "'' is not a valid component name");
        if (FOwner) {
            for (TComponent* sibling : FOwner->FComponents)
                if (sibling != this && SameText(sibling->FName, NewName))
                    throw EComponentError("A component named " + NewName + " already exists");
        }
    }
    std::string old = FName;
    FName = NewName;
    NameChanged(old, NewName);
}

TComponent* TComponent::FindComponent(const std::string& AName) const {
    if (AName.empty()) return nullptr;
    for (TComponent* c : FComponents)
        if (SameText(c->FName, AName)) return c;
    return nullptr;
}
