#pragma once
#include <wx/string.h>

#include "TorvikQuellbrook/controls/CHostedPage.h"

class CDomainRightPage;

/// What a domain's task pane works through: the domain view that holds it. The view hands itself
/// to the pane it makes, so that the pane needs no knowledge of the view.
class CDomainTaskHost
{
public:
    virtual const DomainOfTab& GetDomain() const = 0;
    virtual CDomainRightPage* GetRightPage() const = 0;
    /// Hands the domain to the page host.
    virtual void SetDomain(const wxString& strDomain) = 0;

protected:
    ~CDomainTaskHost() = default;
};
