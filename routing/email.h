// E-mail routing: what the gateway does with the e-mail in the current message. Every decision
// is a log line; the last one begins "Target: ".
#pragma once

namespace korv {

// Gives an envelope address without a domain one, from Apparently-To or the first system
// domain (mail read from a UUCP job).
void FixIncompleteToAddress();

void UsenetRouteMail();

// The MAP-UUCP step alone: applies the first entry that fits to the envelope address.
void ApplyMapUucp();

// Hands the e-mail side to netmail routing, so that a netmail for the gateway user is
// translated and routed on as e-mail.
void InstallMailSide();

}  // namespace korv
