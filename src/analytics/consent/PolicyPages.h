#pragma once
// The privacy-policy and terms pages that the age prompt and the consent popup open in the
// browser. Their addresses are settings; only web pages (http or https) are opened, so a
// setting can never make the buttons start anything else.
#include <string>
#include <string_view>

class PolicyPages {
public:
    // The terms page's address; empty by default (the button then opens nothing).
    static constexpr std::string_view kTermsUrlSetting = "legal.terms-url";

    // The studio's privacy-policy page ("/pp.html" on the policy host).
    static std::string PrivacyPolicyUrl();
    static std::string TermsOfServiceUrl();

    static bool IsWebPage(std::string_view url);
    // Opens a web page; anything else is refused with a log line.
    static bool Open(std::string_view url);
};
